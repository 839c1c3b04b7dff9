// The file converters of the conversion worker: a WAV file into the boards'
// headerless VOX (4-bit ADPCM, or G.711), and a raw board recording (ADPCM,
// G.711 or 8-bit linear PCM) into a WAV file. Each works on one pair of
// files through buffered C files and writes its steps to the control's log.
//
// Every read, write, flush and close is checked: 1 means the output is
// complete; a negative result means it is not, and the caller must not take
// it for the converted file (nor give up the input for it).
#pragma once

#include <string>

namespace zktel {

class TraceLog;

// Results of wav2vox.
enum Wav2VoxResult : int {
    kW2vOutputOpen = -5, // output cannot be opened
    kW2vInputOpen = -201, // input cannot be opened
    kW2vNoRiff = -202, // first 4 bytes cannot be read
    kW2vNotRiff = -203, // they are not "RIFF"
    kW2vNoRiffSize = -204, // RIFF size cannot be read
    kW2vNoWaveFmt = -205, // the next 8 bytes cannot be read
    kW2vNotWaveFmt = -206, // they are not "WAVEfmt "
    kW2vNoFormatBlock = -208, // the format block cannot be read
    kW2vNotPcm = -209, // format tag is not 1
    kW2vBadBlockAlign = -210, // block alignment 0: no sample frames
    kW2vDataScanRead = -216, // a byte of the scan for "data" cannot be read
    kW2vNoData = -217, // no "data" within 10000 attempts
    kW2vNoDataSize = -218, // data size cannot be read
    kW2vWriteFailed = -219, // a write to the output failed
    kW2vCloseFailed = -220, // the output could not be flushed or closed
    kW2vReadFailed = -221, // reading the samples failed
};

// Results of voxAdpcm2wav and voxPcm2wav.
enum Vox2WavResult : int {
    kV2wNoInputName = -1,
    kV2wInputOpen = -2,
    kV2wReadFailed = -3, // the input could not be read whole (or is too long for a WAV file)
    kV2wOutputOpen = -7,
    kV2wWriteFailed = -8,
    kV2wCloseFailed = -9, // the output could not be flushed or closed
};

// A PCM WAV file (any rate; mono assumed, the first channel of a wider
// frame taken) into VOX. The format text (any case) "MULAW" or "ALAW"
// selects G.711, anything else ADPCM. An odd last ADPCM sample is dropped.
int wav2vox(TraceLog& log, const std::string& wavIn, const std::string& voxOut, const std::string& format);

// A VOX file into a WAV file: format text "MULAW", "ALAW" or ADPCM (any
// other); rate text "6K" gives 6000 samples a second, any other 8000; bits
// text "16" gives 16-bit samples for G.711 (ADPCM is always written as 8-bit
// samples, and its header says so).
int voxAdpcm2wav(TraceLog& log, const std::string& voxIn, const std::string& wavOut, const std::string& format,
                 const std::string& rate, const std::string& bits);

// A raw 8-bit linear recording (8000 a second) into a WAV file; the three
// texts are not used.
int voxPcm2wav(TraceLog& log, const std::string& pcmIn, const std::string& wavOut, const std::string& format,
               const std::string& rate, const std::string& bits);

} // namespace zktel

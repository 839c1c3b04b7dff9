/*
 * The voice-board library: standard runtime (sr_), voice (dx_), Global Call
 * (gc_), network interface (dt_), analog front end (ag_), PBX display (d42_)
 * and the bus-routing calls, served by the simulated telephone switch of
 * voiceboard/Switch.h.
 *
 * Conventions
 *  - Device handles are >= 1; a failed open returns -1.
 *  - Asynchronous calls (mode EV_ASYNC) return at once and complete later
 *    with an event that sr_waitevt() hands out.
 *  - After a failed call the device's error is read with ATDV_LASTERR and
 *    ATDV_ERRMSGP; a failed dx_open / dx_fileopen is described by
 *    dx_fileerrno().
 *  - The current event (sr_getevt*, gc_GetMetaEvent) belongs to the thread
 *    that took it with sr_waitevt(); its data stays valid until that thread
 *    waits again.
 *  - Every call may be made from any thread.
 */
#ifndef VOICEBOARD_BOARD_H
#define VOICEBOARD_BOARD_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- modes */
#define EV_SYNC 0x0000
#define EV_ASYNC 0x8000

#define AT_FAILURE (-1)
#define AT_FAILUREP NULL

/* ------------------------------------------------------ standard runtime */
#define SR_TMOUT (-1)

#define DEV_CLASS_VOICE "Voice"
#define DEV_CLASS_DTI "DTI"

/* Waits up to timeout milliseconds (-1: without end) for an event of any
 * device. 0 = an event is now the calling thread's current event,
 * -1 = time-out. */
long sr_waitevt(long timeout);
/* Accessors of an event; 0 names the calling thread's current event. */
long sr_getevtdev(unsigned long evthandle);
long sr_getevttype(unsigned long evthandle);
void* sr_getevtdatap(unsigned long evthandle);
long sr_getevtlen(unsigned long evthandle);
/* The handle of the calling thread's current event (0 when none). */
unsigned long sr_getevthandle(void);
/* Number of boards of a device class ("Voice", "DTI"). 0 = ok. */
int sr_getboardcnt(const char* classname, int* count);

long ATDV_LASTERR(int dev);
const char* ATDV_ERRMSGP(int dev);
const char* ATDV_NAMEP(int dev);

/* Last-error values of the standard runtime and the voice library. */
#define EDX_NOERROR 0
#define EDX_SYSTEM 1
#define EDX_BADPARM 2
#define EDX_BADDEV 3
#define EDX_BUSY 5
#define EDX_BADPROD 6
#define EDX_TIMEOUT 7
#define EDX_CLIDINFO 0x80 /* caller id: number not available */
#define EDX_CLIDPRIVATE 0x81 /* number withheld by the caller */
#define EDX_CLIDOUTOFAREA 0x82
#define EDX_CLIDPUBLICPHONE 0x83
#define EDX_CLIDUNKNOWNPLAN 0x84
#define EDX_NOTIMESLOT 106 /* the channel does not link to a bus time slot */
#define EDX_BADREGVALUE 144
#define EDX_BADTSFFILE 145
#define EDX_BADTSFDATA 146
#define EDX_FEATUREDISABLED 147
#define EDX_NOSUPPORT 0x506 /* the board lacks the feature (PBX display) */

/* dx_fileerrno() values. */
#define ESR_TMOUT 3

/* --------------------------------------------------------- voice events */
#define TDX_PLAY 0x81
#define TDX_RECORD 0x82
#define TDX_GETDIG 0x83
#define TDX_DIAL 0x84
#define TDX_CALLP 0x85
#define TDX_CST 0x86
#define TDX_SETHOOK 0x87
#define TDX_WINK 0x88
#define TDX_ERROR 0x89
#define TDX_PLAYTONE 0x8A
#define TDX_GETR2MF 0x8B
#define TDX_BARGEIN 0x8C
#define TDX_NOSTOP 0x8D
#define TDX_TXDATA 0x90
#define TDX_RXDATA 0x91
#define DX_ATOMIC_ERR 0xEE

/* Channel status change codes (DX_CST.cst_event). */
#define DE_RINGS 1
#define DE_SILON 2
#define DE_SILOF 3
#define DE_LCON 4
#define DE_LCOF 5
#define DE_WINK 6
#define DE_RNGOFF 7
#define DE_DIGITS 8
#define DE_DIGOFF 9
#define DE_LCREV 13
#define DE_TONEON 17
#define DE_TONEOFF 18
#define DE_STOPRINGS 19
#define DE_VAD 20

/* Event mask bits of dx_setevtmsk. Channel status events are always
 * delivered whatever the mask; the mask is kept and can be read back. */
#define DM_LCOFF 0x0001
#define DM_LCON 0x0002
#define DM_RINGS 0x0008
#define DM_SILOFF 0x0010
#define DM_SILON 0x0020
#define DM_WINK 0x0040
#define DM_DIGITS 0x0080
#define DM_RNGOFF 0x0100
#define DM_LCREV 0x0200
#define DM_DIGOFF 0x0400

/* Digit types (dx_setdigtyp). */
#define DM_DTMF 0x0001
#define DM_LPD 0x0002
#define DM_APD 0x0004
#define DM_MF 0x0008

/* Hook states. */
#define DX_ONHOOK 0
#define DX_OFFHOOK 1

/* Dial mode bit: with call-progress analysis. */
#define DX_CALLP 1

/* Record mode bit: play a start tone before recording. */
#define RM_TONE 0x0001

typedef struct DX_CST {
    unsigned short cst_event;
    unsigned short cst_data;
} DX_CST;

/* Channel states (ATDX_STATE). */
#define CS_IDLE 1
#define CS_PLAY 2
#define CS_RECD 3
#define CS_DIAL 4
#define CS_GTDIG 5
#define CS_TONE 6
#define CS_STOPD 7
#define CS_HOOK 11
#define CS_WINK 12
#define CS_CALL 13

/* Line status bits (ATDX_LINEST). */
#define RLS_SILENCE 0x80
#define RLS_DTMF 0x40
#define RLS_LCSENSE 0x20 /* set: no loop current */
#define RLS_RING 0x10
#define RLS_HOOK 0x08 /* set: on-hook */
#define RLS_RINGBK 0x04

/* Termination reasons (ATDX_TERMMSK), one bit each. */
#define TM_NORMTERM 0x00000
#define TM_MAXDTMF 0x00001
#define TM_MAXSIL 0x00002
#define TM_MAXNOSIL 0x00004
#define TM_LCOFF 0x00008
#define TM_IDDTIME 0x00010
#define TM_MAXTIME 0x00020
#define TM_DIGIT 0x00040
#define TM_PATTERN 0x00080
#define TM_USRSTOP 0x00100
#define TM_EOD 0x00200
#define TM_TONE 0x02000
#define TM_ERROR 0x80000

/* Call-progress results (ATDX_CPTERM). */
#define CR_BUSY 7
#define CR_NOANS 8
#define CR_NORB 9
#define CR_CNCT 10
#define CR_CEPT 11
#define CR_STOPD 12
#define CR_NODIALTONE 17
#define CR_FAXTONE 18
#define CR_ERROR 0x100

/* Call-progress errors (ATDX_CPERROR) when the result is CR_ERROR. */
#define CR_MEMERR 1
#define CR_TMOUTON 2
#define CR_TMOUTOFF 3
#define CR_UNEXPTN 4
#define CR_MXFRQERR 5
#define CR_UPFRQERR 6
#define CR_LGTUERR 7
#define CR_OVRLPERR 8

/* Connection types (ATDX_CONNTYPE) when the result is CR_CNCT. */
#define CON_CAD 1
#define CON_LPC 2
#define CON_PVD 3
#define CON_PAMD 4

/* Ring edge (DXBD_R_EDGE). */
#define ET_ROFF 0
#define ET_RON 1

/* ------------------------------------------------ transfer tables, formats */
#define IO_DEV 0x00
#define IO_CONT 0x01
#define IO_LINK 0x02
#define IO_EOT 0x04
#define IO_MEM 0x08
#define IO_UIO 0x10

typedef struct DX_IOTT {
    unsigned short io_type;
    unsigned short rfu;
    int io_fhandle;
    char* io_bufp;
    unsigned long io_offset;
    long io_length; /* -1: to the end of the file (play) / without limit (record) */
    struct DX_IOTT* io_nextp;
    struct DX_IOTT* io_prevp;
} DX_IOTT;

/* Termination conditions. */
#define DX_MAXDTMF 1
#define DX_MAXSIL 2
#define DX_MAXNOSIL 3
#define DX_LCOFF 4
#define DX_IDDTIME 5
#define DX_MAXTIME 6
#define DX_DIGMASK 7
#define DX_PMOFF 8
#define DX_PMON 9
#define DX_DIGTYPE 10
#define DX_TONE 11

/* Termination flags. */
#define TF_EDGE 0x00
#define TF_LEVEL 0x01
#define TF_CLREND 0x02
#define TF_CLRBEG 0x04
#define TF_USE 0x08
#define TF_SETINIT 0x10 /* tp_data: the silence allowed before any sound, 0: no limit */
#define TF_10MS 0x20 /* lengths in 10 ms units instead of 100 ms */

typedef struct DV_TPT {
    unsigned short tp_type; /* IO_CONT, IO_LINK or IO_EOT */
    unsigned short tp_termno;
    unsigned short tp_length;
    unsigned short tp_flags;
    unsigned short tp_data;
    unsigned short rfu;
    struct DV_TPT* tp_nextp;
} DV_TPT;

/* DX_DIGMASK bits: one per key. */
#define DM_D 0x0001
#define DM_1 0x0002
#define DM_2 0x0004
#define DM_3 0x0008
#define DM_4 0x0010
#define DM_5 0x0020
#define DM_6 0x0040
#define DM_7 0x0080
#define DM_8 0x0100
#define DM_9 0x0200
#define DM_0 0x0400
#define DM_S 0x0800 /* * */
#define DM_P 0x1000 /* # */
#define DM_A 0x2000
#define DM_B 0x4000
#define DM_C 0x8000

#define FILE_FORMAT_VOX 1
#define FILE_FORMAT_WAVE 2

#define DATA_FORMAT_DIALOGIC_ADPCM 1
#define DATA_FORMAT_ALAW 3
#define DATA_FORMAT_MULAW 7
#define DATA_FORMAT_PCM 8 /* linear: 8-bit unsigned or 16-bit signed */

#define DRT_6KHZ 0x30
#define DRT_8KHZ 0x40
#define DRT_11KHZ 0x58

typedef struct DX_XPB {
    unsigned short wFileFormat;
    unsigned short wDataFormat;
    unsigned long nSamplesPerSec; /* DRT_ code or samples per second */
    unsigned long wBitsPerSample;
} DX_XPB;

/* Call-progress parameters. */
#define DX_OPTEN 1
#define DX_OPTDIS 2
#define DX_OPTNOCON 3
#define DX_PVDENABLE 4
#define DX_PVDOPTNOCON 5
#define DX_PAMDENABLE 7
#define DX_PAMDOPTEN 8

typedef struct DX_CAP {
    unsigned short ca_nbrdna;
    unsigned short ca_stdely;
    unsigned short ca_cnosig;
    unsigned short ca_lcdly;
    unsigned short ca_lcdly1;
    unsigned short ca_hedge;
    unsigned short ca_cnosil;
    unsigned short ca_lo1tola;
    unsigned short ca_lo1tolb;
    unsigned short ca_lo2tola;
    unsigned short ca_lo2tolb;
    unsigned short ca_hi1tola;
    unsigned short ca_hi1tolb;
    unsigned short ca_lo1bmax;
    unsigned short ca_lo2bmax;
    unsigned short ca_hi1bmax;
    unsigned short ca_nsbusy;
    unsigned short ca_logltch;
    unsigned short ca_higltch;
    unsigned short ca_lo1rmax;
    unsigned short ca_lo2rmin;
    unsigned short ca_intflg;
    unsigned short ca_intfltr;
    unsigned short rfu1;
    unsigned short rfu2;
    unsigned short rfu3;
    unsigned short rfu4;
    unsigned short ca_hisiz;
    unsigned short ca_alowmax;
    unsigned short ca_blowmax;
    unsigned short ca_nbrbeg;
    unsigned short ca_hi1ceil;
    unsigned short ca_lo1ceil;
    unsigned short ca_lowerfrq;
    unsigned short ca_upperfrq;
    unsigned short ca_timefrq;
    unsigned short ca_rejctfrq;
    unsigned short ca_maxansr;
    unsigned short ca_ansrdgl;
    unsigned short ca_mxtimefrq;
    unsigned short ca_lower2frq;
    unsigned short ca_upper2frq;
    unsigned short ca_time2frq;
    unsigned short ca_mxtime2frq;
    unsigned short ca_lower3frq;
    unsigned short ca_upper3frq;
    unsigned short ca_time3frq;
    unsigned short ca_mxtime3frq;
    unsigned short ca_dtn_pres;
    unsigned short ca_dtn_npres;
    unsigned short ca_dtn_deboff;
    unsigned short ca_pamd_failtime; /* 10 ms units */
    unsigned short ca_pamd_minring;
    unsigned char ca_pamd_spdval;
    unsigned char ca_pamd_qtemp;
    unsigned short ca_noanswer; /* 10 ms units */
    unsigned short ca_maxintering;
} DX_CAP;

/* Speed and volume adjustment. */
#define SV_SPEEDTBL 0x01
#define SV_VOLUMETBL 0x02
#define SV_ABSPOS 0x00
#define SV_RELCURPOS 0x10
#define SV_TOGGLE 0x20

/* Caller-id items (dx_gtextcallid). */
#define CLIDINFO_CMPLT 0x100
#define CLIDINFO_GENERAL 0x101
#define CLIDINFO_CALLID 0x102
#define CLIDINFO_FRAMETYPE 0x103
#define MCLASS_DATETIME 1
#define MCLASS_DN 2
#define MCLASS_DDN 3
#define MCLASS_ABSENCE1 4
#define MCLASS_REDIRECT 5
#define MCLASS_QUALIFIER 6
#define MCLASS_NAME 7
#define MCLASS_ABSENCE2 8
#define CLIP_CALLTYPE 0x11
#define CLIP_NETMSG 0x13
#define JCLIP_DN 2
#define JCLIP_DDN 9
#define JCLIP_ABSENCE1 4
#define JCLIP_ABSENCE2 8
/* Frame types (first byte of the CLIDINFO_FRAMETYPE item). */
#define CLASSFRAME_SDM 0x04
#define JCLIPFRAME_MDM 0x40
#define CLASSFRAME_MDM 0x80

/* Tone ids of the built-in call-progress tones. */
#define TID_FIRST 250
#define TID_DIAL_LCL 250
#define TID_DIAL_INTL 251
#define TID_DIAL_XTRA 252
#define TID_BUSY1 253
#define TID_RNGBK1 254
#define TID_BUSY2 255
#define TID_RNGBK2 256
#define TID_DISCONNECT 257
#define TID_FAX1 258
#define TID_FAX2 259
#define TID_LAST 259
#define TONEON 1
#define TONEOFF 2
#define TN_SINGLE 0
#define TN_DUAL 1

/* Voice board and channel parameters (dx_setparm / dx_getparm). Board
 * parameters 0x01xx, channel parameters 0x04xx. */
#define DXBD_TXBUFSIZE 0x0101
#define DXBD_RXBUFSIZE 0x0102
#define DXBD_FLASHCHR 0x0103
#define DXBD_INITDLY 0x0104
#define DXBD_MINPDON 0x0105
#define DXBD_MINPDOFF 0x0106
#define DXBD_TTDATA 0x0107
#define DXBD_MINSLON 0x0108
#define DXBD_MINSLOFF 0x0109
#define DXBD_MINTION 0x010A
#define DXBD_MINTIOFF 0x010B
#define DXBD_R_EDGE 0x010C
#define DXBD_FLASHTM 0x010D
#define DXBD_PAUSETM 0x010E
#define DXBD_MINOFFHKTM 0x010F
#define DXBD_P_MK 0x0110
#define DXBD_P_BK 0x0111
#define DXBD_P_IDD 0x0112
#define DXBD_T_IDD 0x0113
#define DXBD_OFFHDLY 0x0114
#define DXBD_R_ON 0x0115
#define DXBD_R_OFF 0x0116
#define DXBD_R_IRD 0x0117
#define DXBD_S_BNC 0x0118
#define DXBD_MINIPD 0x0119
#define DXBD_MINLCOFF 0x011A
#define DXBD_MAXPDOFF 0x011B
#define DXBD_MINISL 0x011C
#define DXBD_MAXSLOFF 0x011D
#define DXBD_HWTYPE 0x011E
#define DXBD_CHNUM 0x011F
#define DXBD_SYSCFG 0x0120
#define DXBD_MFMINON 0x0121
#define DXBD_MFTONE 0x0122
#define DXBD_MFDELAY 0x0123
#define DXBD_MFLKPTONE 0x0124
#define DXCH_DTMFTLK 0x0401
#define DXCH_DTMFDEB 0x0402
#define DXCH_DTINITSET 0x0403
#define DXCH_WINKDLY 0x0404
#define DXCH_WINKLEN 0x0405
#define DXCH_MINRWINK 0x0406
#define DXCH_MAXRWINK 0x0407
#define DXCH_TTDATA 0x0408
#define DXCH_T_IDD 0x0409
#define DXCH_ADSIALERT_LENGTH 0x040A
#define DXCH_ADSIALERT_ACK 0x040B
#define DXCH_ADSIACK_LENGTH 0x040C
#define DXCH_ADSIACK_FSK 0x040D
#define DXCH_ADSIALERT_AMPL 0x040E
#define DXCH_MFMODE 0x040F
#define DXCH_MFDIAG 0x0410
#define DXCH_PLAYDRATE 0x0411
#define DXCH_RECRDRATE 0x0412
#define DXCH_DFLAGS 0x0413
#define DXCH_RINGCNT 0x0414
#define DXCH_CALLID 0x0415
#define DXCH_AUDIOLINEIN 0x0416
#define DXCH_DIGBUFMODE 0x0417
#define DXCH_XFERBUFSIZE 0x0418
#define DXCH_RXDATABUFSIZE 0x0419
#define DXCH_TXDATABUFSIZE 0x041A
#define DXCH_NUMRXBUFFERS 0x041B
#define DXCH_NUMTXBUFFERS 0x041C
#define DXCH_DONOTTRIMTONES 0x041D
#define DXCH_BARGEINONLY 0x041E
#define DXCH_VARNUMBUFFERS 0x041F
#define DXCH_SCRFEATURE 0x0420
#define DXCH_FSKINTERBLKTIMEOUT 0x0421
#define DXCH_EC_TAP_LENGTH 0x0422
#define DXCH_BARGEIN_RECFORMAT 0x0423
#define DXCH_VADTIMEOUT 0x0424
#define DXCH_SPEECHSNR 0x0425
#define DXCH_SPEECHTHRESH 0x0426
#define DXCH_SPEECHPLAYTHRESH DXCH_SPEECHTHRESH
#define DXCH_SPEECHPLAYTRIGG 0x0427
#define DXCH_SPEECHNONPLAYTRIGG 0x0428
#define DXCH_SPEECHPLAYWINDOW 0x0429
#define DXCH_SPEECHNONPLAYWINDOW 0x042A
#define DXCH_SPEECHNONPLAYTHRESH 0x042B
#define DXCH_DSPCARRIERDETECTDEBOUNCE 0x042C
#define DXCH_DSPCARRIERDETECTTHRESHOLD 0x042D

/* Board and channel information. */
#define CT_DFD41D 1
#define CT_DFD41E 2
#define CT_DFSPAN 3
#define CT_DFMSI 4
#define CT_DFDM3 5
#define CT_DFSCX 6
#define CT_DFNETSTRUCTIP 7
#define CT_DFSSP 8
#define CT_DMNETWORK 0
#define CT_DMRESOURCE 1
#define CT_NTNONE 0
#define CT_NTT1 1
#define CT_NTE1 2
#define CT_NTANALOG 3
#define CT_NTMSI 4
#define CT_NTIPT 5
#define CT_BMPEB 0
#define CT_BMSCBUS 1
#define CT_BMVIRTUAL 5
#define CT_BMH100 6
#define CT_BMH110 7
#define CT_BEULAW 0
#define CT_BEALAW 1
#define CT_BELLAW 2
#define CT_BEBYPASS 3
#define CT_ISDN 1
#define CT_CAS 2
#define CT_R2MF 3
#define CT_CLEAR 4

typedef struct CT_DEVINFO {
    uint32_t ct_prodid;
    unsigned char ct_devfamily;
    unsigned char ct_devmode;
    unsigned char ct_nettype;
    unsigned char ct_busmode;
    unsigned char ct_busencoding;
    unsigned char ct_rfu[7]; /* ct_rfu[0]: protocol type (CT_ISDN ...) */
} CT_DEVINFO;

typedef struct FEATURE_TABLE {
    unsigned short ft_play;
    unsigned short ft_record;
    unsigned short ft_tone;
    unsigned short ft_e2p_brd_cfg;
    unsigned short ft_fax;
    unsigned short ft_front_end;
    unsigned short ft_misc;
    unsigned short ft_send;
    unsigned short ft_receive;
    uint32_t ft_play_ext;
    uint32_t ft_record_ext;
    unsigned short ft_device;
    unsigned short ft_rfu[7];
} FEATURE_TABLE;
#define FT_ADPCM 0x0001
#define FT_PCM 0x0002
#define FT_ALAW 0x0004
#define FT_ULAW 0x0008
#define FT_LINEAR 0x0010
#define FT_DRT6KHZ 0x0100
#define FT_DRT8KHZ 0x0200
#define FT_DRT11KHZ 0x0400
#define FT_GTDENABLED 0x0001
#define FT_GTGENABLED 0x0002
#define FT_CALLP 0x0002
#define FT_ANALOG 0x0001
#define FT_ROUTEABLE 0x0004
#define FT_ISDN 0x0008
#define FT_CALLERID 0x0001

/* Bus time slots. */
typedef struct SC_TSINFO {
    unsigned long sc_numts;
    long* sc_tsarrayp;
} SC_TSINFO;
#define SC_VOX 1
#define SC_LSI 2
#define SC_DTI 3
#define SC_FAX 4
#define SC_MSI 5
#define SC_FULLDUP 0
#define SC_HALFDUP 1

/* ---------------------------------------------------------- voice calls */
int dx_open(const char* name, int oflags);
int dx_close(int dev);
int dx_fileerrno(void);
/* Files for play and record. Flags and mode take the board library's own
 * values below (not those of open(2)). */
#define DX_O_RDONLY 0x0000
#define DX_O_WRONLY 0x0001
#define DX_O_RDWR 0x0002
#define DX_O_APPEND 0x0008
#define DX_O_CREAT 0x0100
#define DX_O_TRUNC 0x0200
#define DX_O_EXCL 0x0400
#define DX_O_BINARY 0x8000
#define DX_S_IREAD 0x0100
#define DX_S_IWRITE 0x0080
int dx_fileopen(const char* name, int flags, int mode);
int dx_fileclose(int handle);
long dx_fileseek(int handle, long offset, int whence);
int dx_fileread(int handle, void* buf, unsigned int count);
int dx_filewrite(int handle, const void* buf, unsigned int count);

int dx_sethook(int chdev, int hookstate, unsigned short mode);
int dx_setevtmsk(int chdev, unsigned int mask);
int dx_getevtmsk(int chdev, unsigned int* maskp);
int dx_setdigtyp(int chdev, unsigned short digtype);
int dx_clrdigbuf(int chdev);
int dx_setparm(int dev, unsigned long parm, void* valuep);
int dx_getparm(int dev, unsigned long parm, void* valuep);
int dx_stopch(int chdev, unsigned short mode);
int dx_dial(int chdev, const char* dialstr, DX_CAP* capp, unsigned short mode);
/* Not a board call: the simulated switch's own. Names what the next play of
 * the channel plays (its files, as the host's play list names them), for the
 * far end's "play-start" event of a play from memory, which has no file of
 * its own. A play of a file is named by the file. */
int sim_playnames(int chdev, const char* names);
/* Not a board call: the simulated switch's own. Periodic work of the caller
 * on the switch's time. On manual time the switch calls tick(context) every
 * period_ms of its time from then on, on the thread that moves the time, each
 * tick in its place among the switch's own timers and media frames (after
 * those of the same time) and without the switch's lock held; 0 = ok. On
 * real time the switch refuses (-1): the caller keeps its own clock. One
 * tick per context: a new call replaces it; a null tick (or a period of 0)
 * ends it, and once that call returns the tick no longer runs (a running
 * tick is waited for, unless the call is made from within a tick). */
typedef void (*SIM_TICKFN)(void* context);
int sim_settick(void* context, unsigned int period_ms, SIM_TICKFN tick);
void dx_clrcap(DX_CAP* capp);
int dx_clrtpt(DV_TPT* tptp, int size);
int dx_playiottdata(int chdev, DX_IOTT* iottp, DV_TPT* tptp, DX_XPB* xpbp, unsigned short mode);
int dx_reciottdata(int chdev, DX_IOTT* iottp, DV_TPT* tptp, DX_XPB* xpbp, unsigned short mode);
/* Records what the channel hears from the bus slots named in slotsp, mixed. */
int dx_mreciottdata(int chdev, DX_IOTT* iottp, DV_TPT* tptp, DX_XPB* xpbp, unsigned short mode, SC_TSINFO* slotsp);
int dx_setchxfercnt(int chdev, int bufsize_code);
int dx_gtextcallid(int chdev, int infotype, unsigned char* bufp);
int dx_getctinfo(int dev, CT_DEVINFO* infop);
int dx_getfeaturelist(int dev, FEATURE_TABLE* ftp);
int dx_adjsv(int chdev, unsigned short tabletype, unsigned short action, unsigned short adjsize);
int dx_addspddig(int chdev, char digit, short adjval);
int dx_addvoldig(int chdev, char digit, short adjval);
int dx_clrsvcond(int chdev);
/* Tones and call-progress set-up. */
int dx_deltones(int chdev);
int dx_chgfreq(int tonetype, int fq1, int dv1, int fq2, int dv2);
int dx_chgdur(int typetype, int on, int ondv, int off, int offdv);
int dx_chgrepcnt(int tonetype, int repcnt);
int dx_bldstcad(unsigned int tid, unsigned short freq, unsigned short fqdev, unsigned short ontime,
                unsigned short ontdev, unsigned short offtime, unsigned short offtdev, unsigned short repcnt);
int dx_blddtcad(unsigned int tid, unsigned short freq1, unsigned short fq1dev, unsigned short freq2,
                unsigned short fq2dev, unsigned short ontime, unsigned short ontdev, unsigned short offtime,
                unsigned short offtdev, unsigned short repcnt);
int dx_addtone(int chdev, unsigned char digit, unsigned char digtype);
int dx_distone(int chdev, int toneid, int evt_mask);
int dx_enbtone(int chdev, int toneid, int evt_mask);
int dx_initcallp(int chdev);
/* Status of the downloaded tone set file: 0 = tones come from it. */
int dx_TSFStatus(void);
/* Bus routing of a voice channel. */
int dx_getxmitslot(int chdev, SC_TSINFO* tsinfop);
int dx_listen(int chdev, SC_TSINFO* tsinfop);
int dx_unlisten(int chdev);
/* The channel names of an open voice board (entry 0: channel 1). */
char** ATDX_CHNAMES(int brddev);
long ATDX_NUMCHAN(int brddev);

long ATDX_HOOKST(int chdev);
long ATDX_STATE(int chdev);
long ATDX_TERMMSK(int chdev);
long ATDX_CPTERM(int chdev);
long ATDX_CPERROR(int chdev);
long ATDX_CONNTYPE(int chdev);
long ATDX_LINEST(int chdev);
long ATDX_TRCOUNT(int chdev);
long ATDX_BUFDIGS(int chdev);

/* ------------------------------------------------- analog front end, DTI */
int ag_getxmitslot(int chdev, SC_TSINFO* tsinfop);
int ag_listen(int chdev, SC_TSINFO* tsinfop);
int ag_unlisten(int chdev);

int dt_open(const char* name, int oflags);
int dt_close(int dev);
int dt_getctinfo(int dev, CT_DEVINFO* infop);
int dt_getxmitslot(int dev, SC_TSINFO* tsinfop);
int dt_listen(int dev, SC_TSINFO* tsinfop);
int dt_unlisten(int dev);

/* Fax and station devices are not simulated: these fail with EDX_BADDEV. */
int fx_getxmitslot(int dev, SC_TSINFO* tsinfop);
int fx_listen(int dev, SC_TSINFO* tsinfop);
int fx_unlisten(int dev);
int ms_getxmitslot(int dev, SC_TSINFO* tsinfop);
int ms_listen(int dev, SC_TSINFO* tsinfop);
int ms_unlisten(int dev);

/* ------------------------------------------------------------- PBX display */
/* Both fail with last error EDX_NOSUPPORT (0x506) on a board without PBX
 * integration; a channel given a display by the far end answers 0. */
int d42_display(int chdev, char* bufp);
int d42_gtcallid(int chdev, char* bufp);

/* ------------------------------------------------------------ Global Call */
typedef long LINEDEV;
typedef long CRN;

#define GC_SUCCESS 0
#define GC_ERROR (-1)

#define GCEV_TASKFAIL 0x801
#define GCEV_ANSWERED 0x802
#define GCEV_CALLPROGRESS 0x803
#define GCEV_ACCEPT 0x804
#define GCEV_DROPCALL 0x805
#define GCEV_RESETLINEDEV 0x806
#define GCEV_CALLINFO 0x807
#define GCEV_REQANI 0x808
#define GCEV_SETCHANSTATE 0x809
#define GCEV_ATTACH 0x80F
#define GCEV_ATTACH_FAIL 0x810
#define GCEV_OPENEX 0x817
#define GCEV_OPENEX_FAIL 0x818
#define GCEV_ALERTING 0x821
#define GCEV_CONNECTED 0x822
#define GCEV_ERROR 0x823
#define GCEV_OFFERED 0x824
#define GCEV_DISCONNECTED 0x826
#define GCEV_PROCEEDING 0x827
#define GCEV_PROGRESSING 0x828
#define GCEV_CONGESTION 0x82B
#define GCEV_D_CHAN_STATUS 0x82E
#define GCEV_BLOCKED 0x832
#define GCEV_UNBLOCKED 0x833
#define GCEV_CALLSTATUS 0x83A
#define GCEV_MEDIADETECTED 0x83B
#define GCEV_RESTARTFAIL 0x84B
#define GCEV_ACKCALL 0x850
#define GCEV_BLINDTRANSFER 0x854
#define GCEV_FATALERROR 0x858
#define GCEV_RELEASECALL 0x859
#define GCEV_ALARM 0x862

/* Meta-event flags. */
#define GCME_GC_EVENT 0x1

typedef struct METAEVENT {
    long magicno;
    unsigned long flags;
    void* evtdatap;
    long evtlen;
    long evtdev;
    long evttype;
    LINEDEV linedev;
    CRN crn;
    void* extevtdatap;
    void* usrattr;
    int cclibid;
    int rfu1;
} METAEVENT;

typedef struct GC_INFO {
    int gcValue;
    const char* gcMsg;
    int ccLibId;
    const char* ccLibName;
    long ccValue;
    const char* ccMsg;
    const char* additionalInfo;
} GC_INFO;

/* Line-device states. */
#define GCGLS_BCHANNEL 0
#define GCGLS_DCHANNEL 1
#define GCLS_INSERVICE 0
#define GCLS_MAINTENANCE 1
#define GCLS_OUT_OF_SERVICE 2
#define DATA_LINK_DOWN 1
#define DATA_LINK_UP 2

/* Call states. */
#define GCST_NULL 0x0000
#define GCST_ACCEPTED 0x0001
#define GCST_ALERTING 0x0002
#define GCST_CONNECTED 0x0004
#define GCST_OFFERED 0x0008
#define GCST_DIALING 0x0010
#define GCST_IDLE 0x0020
#define GCST_DISCONNECTED 0x0040
#define GCST_DIALTONE 0x0080
#define GCST_ONHOLDPENDINGTRANSFER 0x0100
#define GCST_DETECTED 0x0400
#define GCST_PROCEEDING 0x0800
#define GCST_SENDMOREINFO 0x1000
#define GCST_GETMOREINFO 0x2000
#define GCST_CALLROUTING 0x4000

/* Connect types (gc_GetCallInfo CONNECT_TYPE). */
#define GCCT_NA 0
#define GCCT_CAD 1
#define GCCT_LPC 2
#define GCCT_PVD 3
#define GCCT_PAMD 4
#define GCCT_INPROGRESS 6
#define GCCT_DISCARDED 7
#define GCCT_UNKNOWN 8
#define GCCT_FAX1 9
#define GCCT_FAX2 10

/* gc_GetCallInfo items. */
#define CONNECT_TYPE 0x101
#define CALLNAME 0x102
#define CALLTIME 0x103
#define CATEGORY_DIGIT 0x104
#define U_IES 0x105
#define CALLINFOTYPE 0x106
#define ORIGINATION_ADDRESS 0x107
#define DESTINATION_ADDRESS 0x108

/* Drop causes. */
#define GC_UNASSIGNED_NUMBER 0x01
#define GC_NORMAL_CLEARING 0x10
#define GC_CHANNEL_UNACCEPTABLE 0x06
#define GC_USER_BUSY 0x11
#define GC_CALL_REJECTED 0x15
#define GC_DEST_OUT_OF_ORDER 0x19
#define GC_NETWORK_CONGESTION 0x2A
#define GC_REQ_CHANNEL_NOT_AVAIL 0x2C
#define GC_SEND_SIT 0x300

/* Result values (GC_INFO.gcValue of gc_ResultInfo). */
#define GCRV_NORMAL 0x500
#define GCRV_ALARM 0x501
#define GCRV_TIMEOUT 0x502
#define GCRV_PROTOCOL 0x503
#define GCRV_NOANSWER 0x504
#define GCRV_INTERNAL 0x505
#define GCRV_CCLIBSPECIFIC 0x506
#define GCRV_NOVOICE 0x507
#define GCRV_SIGNALLING 0x508
#define GCRV_BUSY 0x509
#define GCRV_NOT_INSERVICE 0x540
#define GCRV_NORB 0x541
#define GCRV_CEPT 0x542
#define GCRV_STOPD 0x543
#define GCRV_CPERROR 0x544
#define GCRV_DIALTONE 0x545
#define GCRV_UNALLOCATED 0x546
#define GCRV_CONGESTION 0x547
#define GCRV_REJECT 0x548
#define GCRV_RESETABLE_FATALERROR 0x550
#define GCRV_RECOVERABLE_FATALERROR 0x551
#define GCRV_NONRECOVERABLE_FATALERROR 0x552

/* Error values (GC_INFO.gcValue of gc_ErrorInfo). */
#define EGC_NOCALL 1
#define EGC_ALARM 2
#define EGC_DEVICE 4
#define EGC_INVPROTOCOL 5
#define EGC_TIMEOUT 9
#define EGC_UNSUPPORTED 10
#define EGC_VOICE 12
#define EGC_INVSTATE 65
#define EGC_INVCRN 66
#define EGC_INVLINEDEV 67
#define EGC_INVPARM 68
#define EGC_INVMETAEVENT 130
#define EGC_INVDEVNAME 142
#define EGC_GCNOTSTARTED 144
#define EGC_GC_STARTED 148

/* Alarms. */
#define ALARM_SOURCE_ID_NETWORK_ID (-1)
#define ALARM_NOTIFY 1
#define DTT1_LOS 0x31
#define DTT1_RED 0x32
#define DTT1_YELLOW 0x33
#define DTT1_LOSOK 0x41
#define DTT1_REDOK 0x42

/* Acknowledgement block. */
#define GCACK_SERVICE_DNIS 1
#define GCACK_SERVICE_ISDN 2
#define GCACK_SERVICE_PROC 3
typedef struct GC_CALLACK_BLK {
    unsigned long type;
    long rfu[8];
} GC_CALLACK_BLK;

/* Set-up blocks of gc_MakeCall and gc_BlindTransfer. */
#define GCMAX_ADDRESS_LEN 128
typedef struct GCLIB_ADDRESS_BLK {
    char address[GCMAX_ADDRESS_LEN];
    unsigned char address_type;
    unsigned char address_plan;
    char sub_address[GCMAX_ADDRESS_LEN];
    unsigned char sub_address_type;
    unsigned char sub_address_plan;
} GCLIB_ADDRESS_BLK;
typedef struct GCLIB_CHAN_BLK {
    unsigned char medium_id;
    unsigned char medium_sel;
} GCLIB_CHAN_BLK;
typedef struct GCLIB_CALL_BLK {
    unsigned char address_info;
    unsigned char category;
} GCLIB_CALL_BLK;
typedef struct GCLIB_MAKECALL_BLK {
    GCLIB_ADDRESS_BLK destination;
    GCLIB_ADDRESS_BLK origination;
    GCLIB_CHAN_BLK chan_info;
    GCLIB_CALL_BLK call_info;
    void* ext_datap;
} GCLIB_MAKECALL_BLK;
typedef struct MAKECALL_BLK {
    unsigned char BC_xfer_cap;
    unsigned char BC_xfer_mode;
    unsigned char BC_xfer_rate;
    unsigned char usrinfo_layer1_protocol;
    unsigned char usr_rate;
    unsigned char destination_number_type;
    unsigned char destination_number_plan;
    unsigned char destination_sub_number_type;
    unsigned char destination_sub_number_plan;
    char destination_sub_phone_number[32];
    unsigned char origination_number_type;
    unsigned char origination_number_plan;
    char origination_phone_number[32];
    unsigned char origination_sub_number_type;
    unsigned char origination_sub_number_plan;
    char origination_sub_phone_number[32];
    unsigned char facility_feature_service;
    unsigned char facility_coding_value;
    unsigned char usrinfo_bufp_fill;
    unsigned char rfu[15];
} MAKECALL_BLK;
typedef struct GC_MAKECALL_BLK {
    GCLIB_MAKECALL_BLK* gclib;
    void* cclib; /* MAKECALL_BLK* or NULL */
} GC_MAKECALL_BLK;

typedef struct GC_PARM_BLK {
    unsigned short parm_data_size;
    unsigned char parm_data_buf[1];
} GC_PARM_BLK, *GC_PARM_BLKP;

#define GCIS_EXID_GETDCHANSTATE 3
#define GC_VOICEDEVICE 2
#define GC_NETWORKDEVICE 1

int gc_Start(void* startp);
int gc_Stop(void);
int gc_OpenEx(LINEDEV* linedevp, const char* devicename, int mode, void* usrattr);
int gc_Close(LINEDEV linedev);
int gc_GetNetworkH(LINEDEV linedev, int* networkh);
int gc_GetVoiceH(LINEDEV linedev, int* voiceh);
int gc_ResetLineDev(LINEDEV linedev, unsigned long mode);
int gc_WaitCall(LINEDEV linedev, CRN* crnp, void* waitcallp, int timeout, unsigned long mode);
int gc_SetChanState(LINEDEV linedev, int chanstate, unsigned long mode);
int gc_GetLinedevState(LINEDEV linedev, int type, int* statep);
int gc_SetAlarmNotifyAll(LINEDEV linedev, long sourceid, int action);
int gc_AlarmNumber(METAEVENT* metap, long* alarmnumberp);
int gc_AlarmSourceObjectID(METAEVENT* metap, long* sourceidp);
int gc_AlarmNumberToName(long sourceid, long alarmnumber, char** namep);
int gc_AlarmName(METAEVENT* metap, char** namep);
int gc_GetMetaEvent(METAEVENT* metap);
int gc_GetMetaEventEx(METAEVENT* metap, unsigned long evthandle);
int gc_ResultInfo(METAEVENT* metap, GC_INFO* infop);
int gc_ErrorInfo(GC_INFO* infop);
/* Last error of the calling thread: Global Call value, call-control library
 * id and value. 0 = ok. */
int gc_ErrorValue(int* gc_errorp, int* cclibidp, long* cclib_errorp);
/* Text of a value of a library (cclibid 0 = Global Call). */
int gc_ResultMsg(int cclibid, long value, const char** msgp);
int gc_CRN2LineDev(CRN crn, LINEDEV* linedevp);
int gc_GetCRN(CRN* crnp, METAEVENT* metap);
int gc_GetANI(CRN crn, char* anibuf);
int gc_GetDNIS(CRN crn, char* dnisbuf);
int gc_GetCallInfo(CRN crn, int info_id, char* valuep);
int gc_CallAck(CRN crn, GC_CALLACK_BLK* callackp, unsigned long mode);
int gc_AcceptCall(CRN crn, int rings, unsigned long mode);
int gc_AnswerCall(CRN crn, int rings, unsigned long mode);
int gc_DropCall(CRN crn, int cause, unsigned long mode);
int gc_ReleaseCallEx(CRN crn, unsigned long mode);
int gc_MakeCall(LINEDEV linedev, CRN* crnp, const char* numberstr, GC_MAKECALL_BLK* makecallp, int timeout,
                unsigned long mode);
int gc_SetCallingNum(LINEDEV linedev, const char* callingnum);
int gc_BlindTransfer(CRN crn, const char* numberstr, GC_MAKECALL_BLK* makecallp, int timeout, unsigned long mode);
int gc_GetCallState(CRN crn, int* statep);
int gc_AttachResource(LINEDEV linedev, int resourceh, void* resourceattrp, void* retblkp, int resourcetype,
                      unsigned long mode);
int gc_Extension(int target_type, LINEDEV target_id, unsigned char ext_id, GC_PARM_BLKP parmblkp, GC_PARM_BLKP* retblkp,
                 unsigned long mode);
void gc_util_delete_parm_blk(GC_PARM_BLKP parm_blk);
int gc_StartTrace(LINEDEV linedev, const char* tracefilename);
int gc_StopTrace(LINEDEV linedev);

#ifdef __cplusplus
}
#endif

#endif

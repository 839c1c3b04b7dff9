' The message-lamp hooks of the voicemail system. The engine runs this file
' with a call of vm_msglamp_on or vm_msglamp_off added, the box's extension
' as its one argument. A site that switches its lamps by a program of its own
' puts the call here; these write a line to the engine's trace log.
Option Explicit

Sub LampTrace(word, ext)
    Dim cl
    Set cl = CreateObject("Halvern.CommandLink")
    cl.Admin_TraceLogAdd $RV_LINEID, 3, "vm_events " & word & " " & ext
End Sub

Sub vm_msglamp_on(ext)
    LampTrace "vm_msglamp_on", ext
End Sub

Sub vm_msglamp_off(ext)
    LampTrace "vm_msglamp_off", ext
End Sub

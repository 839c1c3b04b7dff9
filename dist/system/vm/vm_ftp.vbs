' The FTP upload of a new voicemail message. The engine fills in the line's
' values (each as string content) and runs this with its script host; curl
' uploads the file, its login and target given on curl's standard input, so
' that no command line shows the password.
Option Explicit

' A value as curl's configuration writes it: in quotes, backslash and quote
' escaped.
Function ConfigText(s)
    ConfigText = """" & Replace(Replace(s, "\", "\\"), """", "\""") & """"
End Function

' A remote folder without slashes at its ends, its backslashes as slashes.
Function RemoteFolder(s)
    Dim f
    f = Replace(s, "\", "/")
    Do While Left(f, 1) = "/"
        f = Mid(f, 2)
    Loop
    Do While Right(f, 1) = "/"
        f = Left(f, Len(f) - 1)
    Loop
    RemoteFolder = f
End Function

Dim fso, sh, ex, localFile, remoteName, url, folder, config
Set fso = CreateObject("Scripting.FileSystemObject")
localFile = fso.GetFile("$RV[ftp_local_filename]").Path
remoteName = fso.GetFileName(localFile)
If LCase(Left(remoteName, 4)) = "ftp_" Then remoteName = Mid(remoteName, 5)
folder = RemoteFolder("$RV[ftp_remote_dir]")
url = "ftp://$RV[ftp_remote_server]/"
If folder <> "" Then url = url & folder & "/"
url = url & remoteName

config = "url = " & ConfigText(url) & vbLf & _
         "upload-file = " & ConfigText(localFile) & vbLf & _
         "user = " & ConfigText("$RV[ftp_remote_login_username]" & ":" & "$RV[ftp_remote_login_password]") & vbLf & _
         "ftp-create-dirs" & vbLf & "silent" & vbLf & "show-error" & vbLf

Set sh = CreateObject("WScript.Shell")
Set ex = sh.Exec("curl --config -")
ex.StdIn.Write config
ex.StdIn.Close
Do While ex.Status = 0
    WScript.Sleep 100
Loop
If ex.ExitCode = 0 Then
    ' The local copy made for the upload has done its work.
    fso.DeleteFile localFile
Else
    ' curl's exit code tells the engine the upload failed (a refused login,
    ' no server): the copy stays for the next attempt.
    WScript.Quit ex.ExitCode
End If

Option Explicit
Dim x
If x < 2 Then
  x = "<b>"
End If

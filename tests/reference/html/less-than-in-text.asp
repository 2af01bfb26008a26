<p>><)))'></p>
<%
If a < 3 Then
b = 1
End If
%>
<p>1 <2 and 3< 4 "quoted
across" lines</p>

<p>a</p>
<!-- built <%=Now()%> by <%
If x Then
  Response.Write "y"
End If
%> -->
<!-- plain -->
<p>b</p>
<!-- open <%=1%>
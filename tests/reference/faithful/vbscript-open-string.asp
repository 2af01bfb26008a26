<%
x = "left open
y = 2
z = "closed"
%>
<p>done</p>

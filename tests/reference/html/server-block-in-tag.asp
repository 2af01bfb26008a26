<body <%=Forum_body(11)%>" onkeydown="if(event.keyCode==13)send()">
<input value="<%=Name%>" size=10><input value='<%=a%> and <%=b%>'>
<td class=<%=c%>>x</td>
<style <%="media=print"%>>
p { color: red }
</style>
</body>

<form>
<input type=Submit value="Go" name=Submit"> &nbsp; <input type="reset">
</form>
<%
If x Then
Response.Write "a"
End If
%>
<p>after</p>

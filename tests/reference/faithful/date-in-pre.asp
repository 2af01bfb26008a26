<pre>
For Each c In Request.Cookies
  Response.Cookies(c).ExpiresAbsolute = #July 4, 1997#
Next
</pre>
<font color=#
FF0000>red</font>

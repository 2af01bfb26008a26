<html>
<body>
<pre>
Sub Main()
    x = 1

    If x Then y
End Sub
</pre>
<textarea name=t>line one
  line two</textarea>
<p>after</p>
</body>
</html>

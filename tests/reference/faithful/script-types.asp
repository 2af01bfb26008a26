<html><head>
<script type="text/javascript">
if (a > b) {
  x = s.replace(/["'&<>]/g, "");
  y = t.split(/"/g).length / 2;
}
</script>
<script type="text/vbscript">
If a Then b = "x
End If
</script>
<script type="text/x-template"><b>{{name}}</b></script>
<script runat="server" language="jscript">
var q = "a\"b";
</script>
</head></html>

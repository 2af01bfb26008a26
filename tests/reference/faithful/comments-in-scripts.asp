<script language="vbscript">
x = 1
<!-- hidden
still hidden -->
y = 2
</script>
<script language="jscript">
x = 1;
<!-- hidden
still hidden -->
y = 2;
</script>
<% x = 1
<!-- open comment
z

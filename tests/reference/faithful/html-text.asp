<html>
<body>
<p>first line
second line
	third</p>
<o:p></o:p><xsl:template match="/">x</xsl:template>
<div id="a">text</div id="a">
<table
width=1><tr><td>a</td
></tr></table>
</body>
</html>

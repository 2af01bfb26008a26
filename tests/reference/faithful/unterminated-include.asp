<!-- #include file="unterminated.inc
<p>text

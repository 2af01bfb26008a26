<p>smile 😀👍! and 🎉</p>

//# allFunctionsCalledOnLoad
// The line above, first in the runtime's script (--extern-pre-js puts this
// file before any function), tells Chromium's V8 that the script's functions
// run as the page starts: it compiles them all while the file downloads, on
// a thread of its own, instead of each at its first call on the page's main
// thread, which the page's start keeps busy. Other engines read a comment.

//# allFunctionsCalledOnLoad
// The line above must come first in the runtime's script (--extern-pre-js):
// it tells Chromium's V8 that the script's functions run as the page starts,
// so that it compiles them all as the file downloads, on a thread of its own,
// instead of each at its first call on the page's main thread, which the
// page's start keeps busy. Other engines take it for the comment it is.

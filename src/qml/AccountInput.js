.pragma library

// What the account dialogs let the user type. The e-mail pattern: one or more letters,
// digits or any of . _ % + -, the at sign, one or more letters, digits, dots or hyphens,
// a dot and at least two letters. A validator refuses only input that cannot grow into a
// match, so an address still being typed stays in the field.
var emailPattern = /[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/;
// Passwords and verification codes hold no white space.
var noSpacePattern = /\S*/;

// Only images from https or inline data images reach the screen (a captcha address comes
// from a reply).
function isSafeImageUrl(url) {
    var text = String(url);
    return text.startsWith("https://") || text.startsWith("data:image/");
}

// A server's text is shown as plain text; a reply holding markup shows the markup.
function plain(text) {
    return text === undefined || text === null ? "" : String(text);
}

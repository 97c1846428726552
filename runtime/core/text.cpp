// Texts as the screen shows them, and between UTF-8 and the layer's 16-bit text.

#include "runtime/core/text.h"

namespace rt::detail {

String shownLines(const String& text)
{
    String shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Tested before the lone CR and LF cases, and steps over the LF too, or a real break would
        // show as symbols: CR CR LF gives one CR picture, then a break.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            shown += u"\r\n";
            ++i;
        } else if (text[i] == u'\r') {
            shown += char16_t(0x240D);
        } else if (text[i] == u'\n') {
            shown += char16_t(0x240A);
        } else if (text[i] == u'\u2028') { // a line separator
            shown += char16_t(0x2424);
        } else if (text[i] == u'\u2029') { // a paragraph separator
            shown += char16_t(0x00B6);
        } else {
            shown += text[i];
        }
    }
    return shown;
}

// Doubles each ampersand, so "A&B" becomes "A&&B"; other characters pass unchanged.
String plainCaption(const String& text)
{
    String caption;
    caption.reserve(text.size());
    for (char16_t c : text) {
        caption += c;
        if (c == u'&')
            caption += c;
    }
    return caption;
}

}

namespace rt::detail {

String fromUtf8(std::string_view text)
{
    String out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Past the end it gives 0, which is no continuation byte, so a sequence cut short by the
        // end of the text stops there.
        auto byte = [&](size_t k) { return k < text.size() ? uint8_t(text[k]) : 0; };
        uint32_t c = byte(i);
        // The lead byte tells how many bytes follow, and the mask keeps its payload: E2 82 AC has
        // two more, 2 becomes 0x82, then 0x20AC.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra)
            c &= 0x3F >> extra;
        size_t k = i + 1;
        for (int n = 0; n < extra && (byte(k) & 0xC0) == 0x80; ++n, ++k)
            c = (c << 6) | (byte(k) & 0x3F);
        // At least one byte further on, so the loop ends on malformed input too.
        i = k;
        if (c >= 0x10000) {
            // A surrogate pair: 0x1F600 leaves 0xF600, which gives D83D and DE00.
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

std::string toUtf8(const String& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // A high half followed by a low one makes one code point; the ++i consumes the low half,
        // which would otherwise be taken as a lone surrogate.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD; // a lone surrogate
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // Six bits go in each trailing byte, the rest in the lead: 0xE9 gives C3 A9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

String oneLine(const String& text)
{
    String out;
    bool blank = false;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            // Only noted here and written before the next visible character, so trailing blanks
            // vanish; leading ones are dropped as out is still empty.
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

}

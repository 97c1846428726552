// Hostile input at the wizard: huge, odd and malformed names. Each must reach the summary
// as the steps' rules say, and none may end the program. (Odd counts are in the count
// table of test_wizard.cpp.)
#include "runtime/testing/testing.h"
#include "tests/support/support.h"
#include "wizard/fmorvaline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using test::summary;
using test::utf8;

using rt::String;
using rt::testing::Key;
using namespace std::literals;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

String repeat(const String& piece, size_t length)
{
    String text;
    text.reserve(length);
    while (text.size() < length)
        text += piece;
    text.resize(length);
    return text;
}

// A text's lines, whichever line break the platform writes (CR LF or LF).
std::vector<String> linesOf(const String& text)
{
    std::vector<String> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        if (text[i] == u'\n')
            lines.emplace_back();
        else
            lines.back() += text[i];
    }
    return lines;
}

class Hostile : public testing::Test {
protected:
    int step() { return driver.step(); }

    // The name pasted at step 1 (from the welcome or after "Non"), then the proposed
    // counts up to the summary. Pasted, the way a user gets a control character or a
    // lone surrogate into a one-line box.
    void throughSummaryWithName(const String& name)
    {
        if (step() == 0)
            driver.enter();
        driver.paste(name);
        ASSERT_EQ(w->TextSaisie.Text.get(), name);
        ASSERT_EQ(session.shown(w->TextSaisie), name);
        driver.enter();
        driver.enter();
        driver.enter();
        ASSERT_EQ(step(), 4);
    }

    // The message area shows the summary character for character, CR LF as a line break.
    void checkNameShown(const String& name)
    {
        EXPECT_EQ(w->Nom, name);
        EXPECT_EQ(w->Text.Text.get(), summary(name, u"10", u"5"));
        EXPECT_EQ(session.shown(w->Text), summary(name, u"10", u"5"));
        // "Non": the name comes back into the input as it was.
        driver.escape();
        EXPECT_EQ(step(), 1);
        EXPECT_EQ(session.shown(w->TextSaisie), name);
        EXPECT_TRUE(session.messages().empty());
        EXPECT_FALSE(session.ended());
    }

    rt::testing::Session session;
    test::Wizard driver { session };
    std::shared_ptr<FMorvaline>& w = driver.w;
};

}

// Outcome: the whole megabyte reaches the field and the summary; the time of each step
// is printed, not asserted.
TEST_F(Hostile, AMegabyteNamePastedAtOnceIsShownWhole)
{
    const String piece = u"Ana-Lou 🐧 éèà !"; // 16 code units: no pair is cut at the end
    ASSERT_EQ(piece.size(), 16u);
    const String name = repeat(piece, size_t(1) << 20);
    driver.enter();
    auto start = std::chrono::steady_clock::now();
    driver.paste(name);
    const double pasted = secondsSince(start);
    ASSERT_EQ(w->TextSaisie.Text.get().size(), name.size());
    EXPECT_TRUE(w->Suiv.Enabled);
    start = std::chrono::steady_clock::now();
    driver.enter(); // step 2 stores the name
    const double stored = secondsSince(start);
    driver.enter();
    start = std::chrono::steady_clock::now();
    driver.enter(); // the summary shows it
    const double summarised = secondsSince(start);
    std::printf("hostile: a name of %zu characters: paste %.3f s, step 2 %.3f s, summary %.3f s\n", name.size(), pasted,
        stored, summarised);
    ASSERT_EQ(step(), 4);
    checkNameShown(name);
}

// Outcome: a long name, selected in the summary and copied as a user does (a click in the
// message area, all of it selected with the keys, Ctrl+C), comes back from the clipboard
// whole, with no line break the name never had.
TEST_F(Hostile, ALongNameCopiedFromTheSummaryComesBackWhole)
{
    for (const String& name :
        { repeat(u"x", 10000), repeat(u"Ana-Lou 🐧 éèà !", 10000), repeat(u"Rose-Marie de la Tour ", 40000) }) {
        SCOPED_TRACE(name.size());
        throughSummaryWithName(name);
        const rt::Rect area = session.geometry(w->Text);
        session.click(*w, area.x + area.width / 2, area.y + area.height / 2);
        ASSERT_TRUE(session.focused(w->Text));
        session.setClipboard({});
        // Ctrl+Home, Ctrl+Shift+End: Windows' multi-line box takes no Ctrl+A.
        session.press(*w, Key::Home, rt::testing::WithControl);
        session.press(*w, Key::End, rt::testing::WithControl | rt::testing::WithShift);
        session.press(*w, Key::C, rt::testing::WithControl);
        const std::vector<String> copied = linesOf(session.clipboard());
        const std::vector<String> expected = linesOf(summary(name, u"10", u"5"));
        EXPECT_EQ(copied.size(), expected.size());
        EXPECT_TRUE(copied == expected);
        EXPECT_TRUE(session.shown(w->Text) == summary(name, u"10", u"5"));
        session.click(w->Annuler); // "Non", back to the name
    }
}

// Outcome: each name is stored and shown character for character, CR LF as a line break.
TEST_F(Hostile, OddNamesAreShownAsTyped)
{
    const String names[] = {
        u"tab\there bell\a escape\x1b[31m delete\x7f nul\0end"s,
        u"deux\r\nlignes"s,
        u"שלום عليكم"s,
        u"abc\u202Eolleh\u202C def \u200F!"s,
        u"🐧🍬 👨‍👩‍👧 🇫🇷"s,
        u"lone high a\xD83D"
        u"b, lone low \xDC27, swapped \xDC27\xD83D"s,
        u"<b>gras</b> &amp; <script>alert(1)</script> &lt;i&gt; %s %n {0} \\n"s,
        u"no-break\u00A0space"s,
        u"\uFEFF\uFEFFbyte order marks first"s,
    };
    for (const String& name : names) {
        SCOPED_TRACE(utf8(name));
        throughSummaryWithName(name);
        checkNameShown(name);
    }
}

// Outcome: a lone CR or LF, or a Unicode line or paragraph separator, is no line break;
// the message area shows it as a picture (U+240D, U+240A, U+2424, U+00B6), so a name
// cannot add lines to the summary.
TEST_F(Hostile, LoneCarriageReturnOrLineFeedIsNoLineBreak)
{
    for (const String& name :
        { u"un\rdeux"s, u"un\ndeux"s, u"\n   Nombre de pingouins : 50"s, u"un\u2028deux\u2029trois"s }) {
        SCOPED_TRACE(utf8(name));
        throughSummaryWithName(name);
        EXPECT_EQ(w->Text.Text.get(), summary(name, u"10", u"5"));
        String pictured = name;
        for (char16_t& c : pictured)
            c = c == u'\r'       ? u'\u240D'
                : c == u'\n'     ? u'\u240A'
                : c == u'\u2028' ? u'\u2424'
                : c == u'\u2029' ? u'\u00B6'
                                 : c;
        EXPECT_EQ(session.shown(w->Text), summary(pictured, u"10", u"5")); // six lines, as ever
        driver.escape();
    }
}

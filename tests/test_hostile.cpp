// Hostile input at the wizard: huge, odd and malformed names and counts. Each must reach
// the summary as the steps' rules say, and none may end the program.
#include "runtime/testing.h"
#include "runtime/qt/testing_qt.h"
#include "sprites/fimage.h"
#include "sprites/fimage2.h"
#include "tests/support.h"
#include "wizard/fmorvaline.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

using test::summary;
using test::qt;
using test::fromQt;
using test::CRLF;

using rt::String;
using namespace std::literals;

namespace {

// What the message area shows, character for character: its paragraphs joined by LF.
// (toPlainText would also turn no-break spaces into blanks.)
QString displayed(QPlainTextEdit* box)
{
    QString raw = box->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
}

// The display's only rule: CR LF is a line break.
QString asDisplayed(const String& text)
{
    return qt(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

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

class Hostile : public testing::Test {
protected:
    void SetUp() override { w = session.start<FMorvaline>(); }

    QWidget* focused() { return rt::testing::widget(*w)->focusWidget(); }
    void press(Qt::Key key) { QTest::keyClick(focused(), key); }
    // Pastes over the whole input, as ctrl+a then ctrl+v; the offscreen platform keeps
    // a clipboard of its own.
    void paste(const String& text)
    {
        QGuiApplication::clipboard()->setText(qt(text));
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
    }
    QLineEdit* input() { return qobject_cast<QLineEdit*>(rt::testing::widget(w->TextSaisie)); }
    QPlainTextEdit* message() { return qobject_cast<QPlainTextEdit*>(rt::testing::widget(w->Text)); }
    int step() { return w->Etape.integer(); }

    // The name pasted at step 1 (from the welcome or after "Non"), then the proposed
    // counts up to the summary.
    void throughSummaryWithName(const String& name)
    {
        if (step() == 0)
            press(Qt::Key_Return);
        paste(name);
        ASSERT_EQ(w->TextSaisie.Text.get(), name);
        ASSERT_EQ(fromQt(input()->text()), name);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        ASSERT_EQ(step(), 4);
    }

    void checkNameShown(const String& name)
    {
        EXPECT_EQ(w->Nom, name);
        EXPECT_EQ(w->Text.Text.get(), summary(name, u"10", u"5"));
        EXPECT_EQ(displayed(message()), asDisplayed(summary(name, u"10", u"5")));
        // "Non": the name comes back into the input as it was.
        press(Qt::Key_Escape);
        EXPECT_EQ(step(), 1);
        EXPECT_EQ(fromQt(input()->text()), name);
        EXPECT_TRUE(session.messages().empty());
        EXPECT_FALSE(session.ended());
    }

    rt::testing::Session session;
    std::shared_ptr<FMorvaline> w;
};

}

// Outcome: the whole megabyte reaches the field and the summary; the time of each step
// is printed, not asserted.
TEST_F(Hostile, AMegabyteNamePastedAtOnceIsShownWhole)
{
    const String piece = u"Ana-Lou 🐧 éèà !"; // 16 code units: no pair is cut at the end
    ASSERT_EQ(piece.size(), 16u);
    const String name = repeat(piece, size_t(1) << 20);
    press(Qt::Key_Return);
    auto start = std::chrono::steady_clock::now();
    paste(name);
    const double pasted = secondsSince(start);
    ASSERT_EQ(w->TextSaisie.Text.get().size(), name.size());
    EXPECT_TRUE(w->Suiv.Enabled);
    start = std::chrono::steady_clock::now();
    press(Qt::Key_Return); // step 2 stores the name
    const double stored = secondsSince(start);
    press(Qt::Key_Return);
    start = std::chrono::steady_clock::now();
    press(Qt::Key_Return); // the summary shows it
    const double summarised = secondsSince(start);
    std::printf("hostile: a name of %zu characters: paste %.3f s, step 2 %.3f s, summary %.3f s\n", name.size(), pasted,
        stored, summarised);
    ASSERT_EQ(step(), 4);
    checkNameShown(name);
}

// Outcome: each name is stored and shown character for character, CR LF as a line break.
// The names come through the clipboard, the way a user gets a control character or a
// lone surrogate into a one-line box.
TEST_F(Hostile, OddNamesAreShownAsTyped)
{
    const String names[] = {
        u"tab\there bell\a escape\x1b[31m delete\x7f nul\0end"s,
        u"deux\r\nlignes"s,
        u"שלום عليكم"s,
        u"abc\u202Eolleh\u202C def \u200F!"s,
        u"🐧🍬 👨‍👩‍👧 🇫🇷"s,
        u"lone high a\xD83D" u"b, lone low \xDC27, swapped \xDC27\xD83D"s,
        u"<b>gras</b> &amp; <script>alert(1)</script> &lt;i&gt; %s %n {0} \\n"s,
    };
    for (const String& name : names) {
        SCOPED_TRACE(qt(name).toStdString());
        throughSummaryWithName(name);
        checkNameShown(name);
    }
}

// Outcome: a lone CR or LF is no line break; the message area shows it as its control
// picture (U+240D, U+240A), so a name cannot add lines to the summary.
TEST_F(Hostile, LoneCarriageReturnOrLineFeedIsNoLineBreak)
{
    for (const String& name : { u"un\rdeux"s, u"un\ndeux"s, u"\n   Nombre de pingouins : 50"s }) {
        SCOPED_TRACE(qt(name).toStdString());
        throughSummaryWithName(name);
        EXPECT_EQ(w->Text.Text.get(), summary(name, u"10", u"5"));
        String pictured = name;
        for (char16_t& c : pictured)
            c = c == u'\r' ? u'\u240D' : c == u'\n' ? u'\u240A' : c;
        EXPECT_EQ(displayed(message()), asDisplayed(summary(pictured, u"10", u"5")));
        EXPECT_EQ(message()->document()->blockCount(), 6);
        press(Qt::Key_Escape);
    }
}

namespace {

// What the summary shows for a typed count; nothing when the count cannot be entered.
struct CountCase {
    String typed;
    std::optional<String> penguins; // Val, then clamped to 0..50, fraction kept
    std::optional<String> loukoums; // Val, rounded half to even, 50 above / 0 below 16 bits, clamped
};

String decimal(const String& whole, const String& fraction)
{
    return whole + String(1, rt::DecimalSeparator()) + fraction;
}

}

// Outcome: each count gives the figure of the step's rules and the launch creates that
// many windows; an empty count disables "Suivant >>", so the wizard stays at its step:
// there is no going on without a count.
TEST(HostileCounts, OddCountsGiveTheFiguresOfTheRules)
{
    const CountCase cases[] = {
        { u"  12", u"12", u"12" },
        { u"+5", u"5", u"5" },
        { u"1e3", u"50", u"50" },
        { u"1e-400", u"0", u"0" },
        { u"0x10", u"0", u"0" },
        { u"12abc", u"12", u"12" },
        { u"", std::nullopt, std::nullopt },
        { u" ", u"0", u"0" },
        { u"-0", u"0", u"0" },
        { u"1.", u"1", u"1" },
        { u".5", decimal(u"0", u"5"), u"0" },
        { u"1e", u"1", u"1" },
        { u"--1", u"0", u"0" },
        { u"١٢", u"0", u"0" }, // Arabic-Indic digits: Val reads ASCII digits only
        { u"۱۲", u"0", u"0" }, // Extended Arabic-Indic
        { u"１２", u"0", u"0" }, // fullwidth
        { u"1" + String(399, u'0'), u"50", u"50" }, // 400 digits, beyond a double
        { String(398, u'0') + u"12", u"12", u"12" }, // 400 digits, leading zeros
        { u"0." + String(299, u'0') + u"1", u"1E-300", u"0" }, // a fraction kept as it is
        { u"-" + String(399, u'9'), u"0", u"0" },
    };
    for (const CountCase& c : cases) {
        for (bool penguinStep : { true, false }) {
            SCOPED_TRACE(qt(c.typed).left(40).toStdString() + (penguinStep ? " penguins" : " loukoums"));
            rt::testing::Session session;
            auto w = session.start<FMorvaline>();
            auto* next = qobject_cast<QPushButton*>(rt::testing::widget(w->Suiv));
            auto click = [&] {
                if (next->isEnabled())
                    QTest::mouseClick(next, Qt::LeftButton);
            };
            auto enter = [&](const String& text) {
                session.dispatch([&] { w->TextSaisie.Text = text; });
                click();
            };
            click();
            enter(u"Ana");
            if (!penguinStep)
                enter(u"3");
            const int countStep = w->Etape.integer();
            session.dispatch([&] { w->TextSaisie.Text = c.typed; });
            const std::optional<String>& figure = penguinStep ? c.penguins : c.loukoums;
            if (!figure) {
                EXPECT_FALSE(next->isEnabled());
                QTest::mouseClick(next, Qt::LeftButton); // a disabled button ignores it
                QTest::keyClick(rt::testing::widget(*w)->focusWidget(), Qt::Key_Return);
                EXPECT_EQ(w->Etape.integer(), countStep);
                EXPECT_FALSE(session.ended());
                EXPECT_TRUE(session.messages().empty());
                continue;
            }
            click();
            if (penguinStep)
                enter(u"4");
            EXPECT_FALSE(session.ended());
            EXPECT_TRUE(session.messages().empty());
            ASSERT_EQ(w->Etape.integer(), 4);
            const String penguins = penguinStep ? *figure : u"3"s;
            const String loukoums = penguinStep ? u"4"s : *figure;
            EXPECT_EQ(w->Text.Text.get(), summary(u"Ana", penguins, loukoums));

            click(); // "Oui"
            int penguinWindows = 0, loukoumWindows = 0;
            for (rt::Form* form : session.loadedForms()) {
                penguinWindows += dynamic_cast<FImage*>(form) != nullptr;
                loukoumWindows += dynamic_cast<FImage2*>(form) != nullptr;
            }
            const double shown = std::stod(qt(penguins).replace(QChar(rt::DecimalSeparator()), '.').toStdString());
            EXPECT_EQ(penguinWindows, int(shown)); // one for each whole number from 1
            EXPECT_EQ(loukoumWindows, std::stoi(qt(loukoums).toStdString()));
            session.advance(10000);
            EXPECT_FALSE(session.ended());
            EXPECT_TRUE(session.messages().empty());
        }
    }
}

#include "runtime/testing/testing.h"
#include "tests/support/support.h"
#include "wizard/fmorvaline.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

using test::CRLF;
using test::summary;

using rt::String;
using rt::testing::Key;
using rt::testing::Rect;
using rt::testing::Session;
using namespace std::literals;

namespace {

const String kWelcome = u"Bienvenu dans \"Morvaline\" le nouveau logiciel Vastrel Software, nous vous remercions "
                        u"d'avoir choisi ce programme qui, nous l'espérons, vous satisfera grandement."
    + CRLF + CRLF + u"Pour commencer l'installation, cliquez sur suivant.";
const String kNameQuestion = u"Tout d'abord, entrez votre nom.";
const String kPenguinText = u"Le pingouin est un oiseau palmipède à ailes très courtes des régions arctiques." + CRLF
    + CRLF + u" Combien en voulez-vous ?";
const String kLoukoumText = u"Le loukoum est une confiserie orientale faite de pâte sucrée parfumée aux amandes, à la "
                            u"pistache etc."
    + CRLF + CRLF + u" Combien en voulez-vous ?";

class Wizard : public testing::Test {
protected:
    void press(Key key) { session.press(*w, key); }
    void type(const String& text) { session.type(w->TextSaisie, text); }
    void retype(const String& text) { session.retype(w->TextSaisie, text); }
    String message() { return w->Text.Text; }
    int step() { return driver.step(); }

    Session session;
    test::Wizard driver { session };
    std::shared_ptr<FMorvaline>& w = driver.w;
};

}

TEST_F(Wizard, OpensCentredOnTheWelcomeText)
{
    EXPECT_EQ(message(), kWelcome);
    EXPECT_EQ(session.shown(w->Text), kWelcome);
    EXPECT_EQ(session.title(*w), u"Morvaline");
    const Rect client = session.client(*w);
    EXPECT_EQ(client.width, 312);
    EXPECT_EQ(client.height, 213);
    const Rect frame = session.frame(*w);
    EXPECT_NEAR(frame.x + frame.width / 2, 640, 1);
    EXPECT_NEAR(frame.y + frame.height / 2, 512, 1);
    EXPECT_FALSE(w->TextSaisie.Visible);
    EXPECT_FALSE(session.onScreen(w->TextSaisie));
    EXPECT_TRUE(session.focused(w->Suiv));
    EXPECT_EQ(session.shown(w->Suiv), u"Suivant >>");
    EXPECT_EQ(session.shown(w->Annuler), u"Annuler");
    EXPECT_EQ(session.geometry(w->Suiv), (Rect { 104, 184, 97, 25 }));
    EXPECT_EQ(session.geometry(w->TextSaisie), (Rect { 72, 152, 233, 19 }));
}

TEST_F(Wizard, TabOrderFollowsTheDesign)
{
    press(Key::Enter); // step 1: the input is shown
    type(u"Ana");
    const Rect area = session.geometry(w->Text);
    session.click(*w, area.x + area.width / 2, area.y + area.height / 2); // the message area takes the focus
    ASSERT_TRUE(session.focused(w->Text));
    rt::Control* const expected[] = { &w->Suiv, &w->TextSaisie, &w->Annuler, &w->Text };
    for (rt::Control* next : expected) {
        press(Key::Tab);
        EXPECT_TRUE(session.focused(*next));
    }
}

TEST_F(Wizard, WalksFromWelcomeToSummary)
{
    press(Key::Enter);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(message(), kNameQuestion);
    EXPECT_EQ(session.shown(w->Text), kNameQuestion);
    EXPECT_EQ(w->Label.Caption.get(), u"Nom :");
    EXPECT_EQ(session.shown(w->Label), u"Nom :");
    EXPECT_TRUE(session.onScreen(w->TextSaisie));
    EXPECT_TRUE(session.focused(w->TextSaisie));
    EXPECT_FALSE(w->Suiv.Enabled);
    EXPECT_FALSE(session.enabled(w->Suiv));

    session.type(*w, u"Ana"); // where the focus is
    press(Key::Enter);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(w->Nom, u"Ana");
    EXPECT_EQ(message(), kPenguinText);
    EXPECT_EQ(w->Label.Caption.get(), u"Quantité :");
    EXPECT_EQ(session.shown(w->TextSaisie), u"10");
    EXPECT_TRUE(w->Suiv.Enabled);
    EXPECT_TRUE(session.enabled(w->Suiv));

    press(Key::Enter);
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(message(), kLoukoumText);
    EXPECT_EQ(session.shown(w->TextSaisie), u"5");

    press(Key::Enter);
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(message(), summary(u"Ana", u"10", u"5"));
    EXPECT_EQ(session.shown(w->Text), summary(u"Ana", u"10", u"5"));
    EXPECT_FALSE(w->TextSaisie.Visible);
    EXPECT_FALSE(session.onScreen(w->TextSaisie));
    EXPECT_EQ(w->TextSaisie.Text.get(), u"5"); // hidden, keeps its text
    EXPECT_EQ(w->Label.Caption.get(), u"");
    EXPECT_EQ(session.shown(w->Suiv), u"Oui");
    EXPECT_EQ(session.shown(w->Annuler), u"Non");
    EXPECT_TRUE(session.focused(w->Suiv));
    EXPECT_TRUE(session.messages().empty());
}

// Every text the wizard shows at each step, as the program holds it and as the screen
// shows it, character for character; then back at the name after "Non".
TEST_F(Wizard, EveryStepShowsItsTextsExactly)
{
    struct Texts {
        int step;
        String message, label, next, cancel;
        std::optional<String> input; // none while the input is hidden
    };
    const Texts steps[] = {
        { 0, kWelcome, u"", u"Suivant >>", u"Annuler", std::nullopt },
        { 1, kNameQuestion, u"Nom :", u"Suivant >>", u"Annuler", u"" },
        { 2, kPenguinText, u"Quantité :", u"Suivant >>", u"Annuler", u"10" },
        { 3, kLoukoumText, u"Quantité :", u"Suivant >>", u"Annuler", u"5" },
        { 4, summary(u"Ana", u"10", u"5"), u"", u"Oui", u"Non", std::nullopt },
        { 1, kNameQuestion, u"Nom :", u"Suivant >>", u"Annuler", u"Ana" },
    };
    for (const Texts& at : steps) {
        SCOPED_TRACE(testing::Message() << "step " << at.step << ", " << test::utf8(at.label));
        ASSERT_EQ(step(), at.step);
        EXPECT_EQ(session.title(*w), u"Morvaline");
        EXPECT_EQ(message(), at.message);
        EXPECT_EQ(session.shown(w->Text), at.message);
        EXPECT_EQ(w->Label.Caption.get(), at.label);
        EXPECT_EQ(session.shown(w->Label), at.label);
        EXPECT_EQ(w->Suiv.Caption.get(), at.next);
        EXPECT_EQ(session.shown(w->Suiv), at.next);
        EXPECT_EQ(w->Annuler.Caption.get(), at.cancel);
        EXPECT_EQ(session.shown(w->Annuler), at.cancel);
        EXPECT_EQ(session.onScreen(w->TextSaisie), at.input.has_value());
        if (at.input) {
            EXPECT_EQ(session.shown(w->TextSaisie), *at.input);
        }
        if (at.step == 1 && at.input->empty())
            type(u"Ana");
        press(at.step == 4 ? Key::Escape : Key::Enter); // "Non" at the summary
    }
}

// The message area takes the focus, for reading and copying, but no typing or pasting.
TEST_F(Wizard, TheMessageAreaCannotBeEdited)
{
    const Rect area = session.geometry(w->Text);
    session.click(*w, area.x + area.width / 2, area.y + area.height / 2);
    ASSERT_TRUE(session.focused(w->Text));
    session.type(*w, u"x");
    press(Key::Backspace);
    press(Key::Delete);
    session.setClipboard(u"collé");
    session.press(*w, Key::V, rt::testing::WithControl);
    EXPECT_EQ(message(), kWelcome);
    EXPECT_EQ(session.shown(w->Text), kWelcome);
    EXPECT_EQ(step(), 0);
}

// Each step's prologue enables "Suivant >>" before it gives it the focus, whatever the
// program left it at.
TEST_F(Wizard, ThePrologueEnablesNextBeforeFocusingIt)
{
    driver.toSummary(u"Ana", u"3", u"4");
    session.dispatch([&] { w->Suiv.Enabled = false; });
    press(Key::Escape); // "Non": back to the name, which the prologue focuses after Next
    EXPECT_FALSE(session.ended());
    EXPECT_TRUE(session.messages().empty());
    EXPECT_EQ(step(), 1);
    EXPECT_TRUE(w->Suiv.Enabled);
    EXPECT_TRUE(session.enabled(w->Suiv));
}

TEST_F(Wizard, NextIsEnabledExactlyWhileTheInputIsNotEmpty)
{
    press(Key::Enter);
    press(Key::Enter); // disabled: nothing happens
    EXPECT_EQ(step(), 1);
    type(u"a");
    EXPECT_TRUE(w->Suiv.Enabled);
    EXPECT_TRUE(session.enabled(w->Suiv));
    press(Key::Backspace);
    EXPECT_FALSE(w->Suiv.Enabled);
    EXPECT_FALSE(session.enabled(w->Suiv));
    press(Key::Enter);
    EXPECT_EQ(step(), 1);
    type(u"  ");
    EXPECT_TRUE(w->Suiv.Enabled);
    press(Key::Enter);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(w->Nom, u"  "); // nothing trimmed
    retype(u"");
    EXPECT_FALSE(w->Suiv.Enabled);
    EXPECT_FALSE(session.enabled(w->Suiv));
    press(Key::Enter);
    EXPECT_EQ(step(), 2);
}

namespace {

// What the summary shows for a count typed at its step; nothing when the count cannot
// be entered.
struct CountCase {
    String typed;
    std::optional<String> penguins; // Val, then clamped to 0..50, fraction kept
    std::optional<String> loukoums; // Val, rounded half to even, 50 above / 0 below 16 bits, clamped
};

// The windows a shown count launches: one for each whole number from 1.
int windowsFor(const String& shown)
{
    std::string ascii;
    for (char16_t c : shown)
        ascii += c == rt::DecimalSeparator() ? '.' : char(c);
    return int(std::stod(ascii));
}

}

// Each text typed as the count at the penguin step, then at the loukoum step: the summary
// shows the figure of each step's rules, the launch makes that many windows, and they run
// without an error. An empty count disables "Suivant >>", so the wizard stays at its step
// (and goes on with 3 penguins or 4 loukoums).
TEST(WizardCounts, EachTypedCountGivesTheFigureOfItsStepsRules)
{
    using test::decimal;
    const CountCase cases[] = {
        { u"abc", u"0", u"0" },
        { u"2.5", decimal(u"2", u"5"), u"2" },
        { u"3.5", decimal(u"3", u"5"), u"4" },
        { u"0.5", decimal(u"0", u"5"), u"0" },
        { u"0.25", decimal(u"0", u"25"), u"0" },
        { u"50.5", u"50", u"50" },
        { u"-3", u"0", u"0" },
        { u"-7", u"0", u"0" },
        { u"99", u"50", u"50" },
        { u"1000", u"50", u"50" },
        { u"1e999", u"50", u"50" },
        { u"-1e999", u"0", u"0" },
        { u"40000", u"50", u"50" },
        { u"-40000", u"0", u"0" },
        { u"32767.5", u"50", u"50" },
        { u"-32768.5", u"0", u"0" },
        { u"1e1", u"10", u"10" },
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
        { String(u"1").append(399, u'0'), u"50", u"50" }, // 400 digits, beyond a double
        { String(398, u'0') + u"12", u"12", u"12" }, // 400 digits, leading zeros
        { String(u"0.").append(299, u'0') + u"1", u"1E-300", u"0" }, // a fraction kept as it is
        { String(u"-").append(399, u'9'), u"0", u"0" },
    };
    std::set<std::pair<String, String>> ran;
    for (const CountCase& c : cases) {
        SCOPED_TRACE(test::utf8(c.typed.substr(0, 40)));
        Session session; // one at a time: no fixture's session lives here
        test::Wizard wizard(session);
        FMorvaline& w = *wizard.w;
        wizard.enter();
        wizard.answer(u"Ana");
        // The text at the penguin step, then at the loukoum step; where it cannot be
        // entered, the step's own proposal instead.
        for (const std::optional<String>* figure : { &c.penguins, &c.loukoums }) {
            const int countStep = wizard.step();
            session.retype(w.TextSaisie, c.typed);
            if (!*figure) {
                EXPECT_FALSE(session.enabled(w.Suiv));
                session.click(w.Suiv); // a disabled button ignores it
                wizard.enter();
                EXPECT_EQ(wizard.step(), countStep);
                EXPECT_FALSE(session.ended());
                EXPECT_TRUE(session.messages().empty());
                session.retype(w.TextSaisie, figure == &c.penguins ? u"3" : u"4");
            }
            session.click(w.Suiv);
        }
        EXPECT_FALSE(session.ended());
        EXPECT_TRUE(session.messages().empty());
        ASSERT_EQ(wizard.step(), 4);
        const String penguins = c.penguins.value_or(u"3");
        const String loukoums = c.loukoums.value_or(u"4");
        EXPECT_EQ(w.Text.Text.get(), summary(u"Ana", penguins, loukoums));
        EXPECT_EQ(session.shown(w.Text), summary(u"Ana", penguins, loukoums));

        session.click(w.Suiv); // "Oui"
        EXPECT_EQ(int(wizard.windows<FImage>().size()), windowsFor(penguins));
        EXPECT_EQ(int(wizard.windows<FImage2>().size()), windowsFor(loukoums));
        // The windows of the same two figures run alike, whatever was typed for them:
        // ten seconds of each pair once (a loukoum's move costs half a millisecond
        // under Wine, and ten seconds of them for every case made 100,000).
        if (!ran.insert({ penguins, loukoums }).second)
            continue;
        session.advance(10000);
        EXPECT_FALSE(session.ended());
        EXPECT_TRUE(session.messages().empty());
    }
}

TEST_F(Wizard, FractionalPenguinCountIsKeptAndShownWithItsFraction)
{
    driver.toSummary(u"Ana", u"2.5", u"3");
    EXPECT_FALSE(w->NbImage.isInteger());
    EXPECT_EQ(w->NbImage.value(), 2.5);
    EXPECT_EQ(w->NbImage2, 3);
}

// Where the region writes a comma, "Non" proposes the fractional count as "2,5", and Val,
// which reads a point only, takes it back as 2.
TEST_F(Wizard, AFractionProposedWithTheRegionsCommaReadsBackAsItsWholePart)
{
    const char16_t saved = rt::DecimalSeparator();
    rt::SetDecimalSeparator(u',');
    driver.toSummary(u"Ana", u"2.5", u"3");
    EXPECT_EQ(message(), summary(u"Ana", u"2,5", u"3"));
    press(Key::Escape); // "Non"
    press(Key::Enter); // the name kept
    EXPECT_EQ(session.shown(w->TextSaisie), u"2,5");
    press(Key::Enter);
    press(Key::Enter);
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(message(), summary(u"Ana", u"2", u"3"));
    rt::SetDecimalSeparator(saved);
}

TEST_F(Wizard, CountsAreNotClampedBeforeTheSummary)
{
    press(Key::Enter);
    type(u"Ana");
    press(Key::Enter);
    retype(u"1000");
    press(Key::Enter);
    EXPECT_EQ(w->NbImage.value(), 1000.0);
    retype(u"abc");
    press(Key::Enter);
    EXPECT_EQ(w->NbImage.value(), 50.0);
    EXPECT_EQ(w->NbImage2, 0);
}

TEST_F(Wizard, NoGoesBackToTheNameWithTheEarlierAnswers)
{
    driver.toSummary(u"Ana", u"1000", u"-7");
    press(Key::Escape); // "Non"
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(message(), kNameQuestion);
    EXPECT_EQ(session.shown(w->Suiv), u"Suivant >>");
    EXPECT_EQ(session.shown(w->Annuler), u"Annuler");
    EXPECT_EQ(session.shown(w->TextSaisie), u"Ana");
    EXPECT_TRUE(w->Suiv.Enabled);
    press(Key::Enter);
    EXPECT_EQ(session.shown(w->TextSaisie), u"50");
    press(Key::Enter);
    EXPECT_EQ(session.shown(w->TextSaisie), u"0");
    press(Key::Enter);
    EXPECT_EQ(message(), summary(u"Ana", u"50", u"0"));
    EXPECT_TRUE(session.messages().empty());

    session.click(w->Annuler); // "Non" by the mouse too
    EXPECT_EQ(step(), 1);
}

TEST_F(Wizard, CancelBeforeTheSummaryOnlyShowsTheInformationBox)
{
    for (int target = 0; target <= 3; ++target) {
        while (step() < target) {
            if (step() == 1 && session.shown(w->TextSaisie).empty())
                type(u"Ana");
            session.click(w->Suiv); // Enter would click a focused Annuler
        }
        if (target >= 2)
            retype(u"7"); // typed but not yet read: a rerun of the step would store it
        const String before = message();
        const int messagesBefore = int(session.messages().size());
        if (target % 2)
            press(Key::Escape);
        else
            session.click(w->Annuler);
        ASSERT_EQ(int(session.messages().size()), messagesBefore + 1) << target;
        const auto& box = session.messages().back();
        EXPECT_EQ(box.title, u"Information");
        EXPECT_EQ(box.text, u"Desole, l'annulation n'a pas encore été implémenté.");
        EXPECT_EQ(box.style, 48); // the warning icon
        EXPECT_EQ(step(), target);
        EXPECT_EQ(message(), before);
        EXPECT_EQ(session.shown(w->Annuler), u"Annuler");
        EXPECT_EQ(w->Nom, target >= 2 ? u"Ana" : u"");
        EXPECT_EQ(w->NbImage.value(), target == 3 ? 7.0 : 10.0); // read when step 3 was entered
        EXPECT_FALSE(session.ended());
    }
}

// Escape is "Annuler" wherever the focus is, the read-only message area included.
TEST_F(Wizard, EscapeInTheMessageAreaCancelsAsInTheNameBox)
{
    press(Key::Enter); // step 1: the name box is shown and focused
    type(u"Ana");
    const String before = message();
    const Rect area = session.geometry(w->Text);
    rt::Control* const focuses[] = { &w->TextSaisie, &w->Text };
    for (rt::Control* focus : focuses) {
        if (focus == &w->Text)
            session.click(*w, area.x + area.width / 2, area.y + area.height / 2);
        ASSERT_TRUE(session.focused(*focus));
        const int messagesBefore = int(session.messages().size());
        press(Key::Escape);
        ASSERT_EQ(int(session.messages().size()), messagesBefore + 1);
        const auto& box = session.messages().back();
        EXPECT_EQ(box.title, u"Information");
        EXPECT_EQ(box.text, u"Desole, l'annulation n'a pas encore été implémenté.");
        EXPECT_FALSE(session.ended());
        EXPECT_TRUE(session.hasWindow(*w));
        EXPECT_EQ(step(), 1);
        EXPECT_EQ(message(), before);
        EXPECT_EQ(session.shown(w->TextSaisie), u"Ana");
    }
}

TEST(WizardClose, ClosingTheWindowEndsTheProgramAtAnyStepBeforeTheLaunch)
{
    for (int target = 0; target <= 4; ++target) {
        Session session;
        test::Wizard wizard(session);
        for (int i = 0; i < target; ++i) {
            if (i == 1)
                session.type(*wizard.w, u"Ana");
            wizard.enter();
        }
        ASSERT_EQ(wizard.step(), target);
        session.close(*wizard.w);
        EXPECT_TRUE(session.ended()) << target;
        EXPECT_EQ(session.exitStatus(), 0);
        EXPECT_FALSE(session.hasWindow(*wizard.w));
        EXPECT_TRUE(session.messages().empty());
    }
}

TEST_F(Wizard, NameIsShownAsTypedNeverAsMarkup)
{
    driver.toSummary(u"<b>x</b> & <i>", u"1", u"1");
    EXPECT_EQ(message(), summary(u"<b>x</b> & <i>", u"1", u"1"));
    EXPECT_NE(session.shown(w->Text).find(u"   Nom : <b>x</b> & <i>\r\n"), String::npos);
}

TEST_F(Wizard, AnotherStepValueOnlyRunsThePrologue)
{
    driver.toSummary(u"Ana", u"3", u"4");
    session.dispatch([&] {
        w->Etape = rt::Variant(7);
        w->Suiv.Enabled = false;
    });
    const String before = message();
    session.click(w->Annuler); // "Non" only at step 4: a box here
    EXPECT_EQ(session.messages().size(), 1u);
    // Reruns of Texte come only from the buttons; a disabled Oui stays so until then.
    EXPECT_FALSE(w->Suiv.Enabled);
    session.dispatch([&] { w->Suiv.Enabled = true; });
    session.dispatch([&] { w->Etape = rt::Variant(-1); });
    session.click(w->Suiv); // step 0: the welcome again
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(message(), kWelcome);
    session.dispatch([&] { w->Etape = rt::Variant(5.5); });
    session.click(w->Suiv); // 6.5: no step
    EXPECT_EQ(message(), kWelcome);
    EXPECT_TRUE(w->TextSaisie.Visible);
    EXPECT_TRUE(session.focused(w->Suiv));
    EXPECT_EQ(before, summary(u"Ana", u"3", u"4"));
}

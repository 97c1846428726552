// Input that arrives in the same burst as the click that hides a window: a bouncing key,
// a fast triple-click, keys typed while the machine is busy. A window that the program
// has hidden or unloaded receives none of it, even what was queued before it was hidden.

#include "runtime/testing/testing.h"
#include "sprites/fimage.h"
#include "stop/fin.h"
#include "tests/support/support.h"
#include "wizard/fmorvaline.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using rt::testing::Key;
using rt::testing::Session;

namespace {

// At the summary with one penguin and one loukoum.
struct AtSummary {
    AtSummary()
        : driver(session)
        , wizard(driver.w)
    {
        driver.toSummary(u"Ana", u"1", u"1");
    }

    Session session;
    test::Wizard driver;
    std::shared_ptr<FMorvaline> wizard;
};

struct Race {
    const char* name;
    std::function<void(AtSummary&)> burst;
};

}

TEST(Races, InputQueuedBehindYesNeverReachesTheHiddenWizard)
{
    const Race races[] = {
        { "Enter Enter",
            [](AtSummary& p) {
                p.session.press(*p.wizard, Key::Enter);
                p.session.press(*p.wizard, Key::Enter);
            } },
        { "Enter Enter Enter",
            [](AtSummary& p) {
                for (int i = 0; i < 3; ++i)
                    p.session.press(*p.wizard, Key::Enter);
            } },
        { "Enter Space",
            [](AtSummary& p) {
                p.session.press(*p.wizard, Key::Enter);
                p.session.press(*p.wizard, Key::Space);
            } },
        { "Enter Escape",
            [](AtSummary& p) {
                p.session.press(*p.wizard, Key::Enter);
                p.session.press(*p.wizard, Key::Escape);
            } },
        { "Enter then a letter",
            [](AtSummary& p) {
                p.session.press(*p.wizard, Key::Enter);
                p.session.press(*p.wizard, Key::A);
            } },
        { "three clicks on Oui",
            [](AtSummary& p) {
                for (int i = 0; i < 3; ++i)
                    p.session.click(p.wizard->Suiv);
            } },
        { "Oui then Non",
            [](AtSummary& p) {
                p.session.click(p.wizard->Suiv);
                p.session.click(p.wizard->Annuler);
            } },
        { "Enter then the close box",
            [](AtSummary& p) {
                p.session.press(*p.wizard, Key::Enter);
                p.session.close(*p.wizard);
            } },
    };
    for (const Race& race : races) {
        AtSummary program;
        ASSERT_EQ(program.wizard->Etape.integer(), 4) << race.name;
        program.session.queued([&] { race.burst(program); });
        EXPECT_EQ(program.wizard->Etape.integer(), 5) << race.name;
        EXPECT_TRUE(program.session.messages().empty()) << race.name;
        EXPECT_FALSE(program.session.ended()) << race.name;
        EXPECT_TRUE(program.session.isLoaded(*program.wizard)) << race.name; // hidden, still loaded
        EXPECT_FALSE(program.session.onScreen(*program.wizard)) << race.name;
        EXPECT_TRUE(program.session.onScreen(*rt::Shared<Fin>())) << race.name;
        program.session.advance(1100); // the penguin's first tick
        EXPECT_TRUE(program.session.messages().empty()) << race.name;
        EXPECT_EQ(program.session.loadedForms().size(), 4u) << race.name; // wizard, stop, two sprites
    }
}

TEST(Races, AHiddenWizardMappedFromOutsideStaysQuiet)
{
    AtSummary program;
    program.session.press(*program.wizard, Key::Enter);
    ASSERT_EQ(program.wizard->Etape.integer(), 5);
    program.session.mapFromOutside(*program.wizard);
    program.session.processEvents();
    EXPECT_FALSE(program.session.onScreen(*program.wizard));
    program.session.press(*program.wizard, Key::Enter);
    program.session.advance(2000);
    EXPECT_EQ(program.wizard->Etape.integer(), 5);
    EXPECT_TRUE(program.session.messages().empty());
    EXPECT_FALSE(program.session.ended());
}

TEST(Races, EnterTwiceAtTheInformationBoxClosesItOnce)
{
    Session session;
    auto wizard = session.start<FMorvaline>();
    session.press(*wizard, Key::Enter); // step 1, Suiv disabled until a name is typed
    session.type(wizard->TextSaisie, u"Ana");
    session.answerNextBoxWith({ Key::Enter, Key::Enter });
    session.press(*wizard, Key::Escape);
    session.processEvents();
    ASSERT_EQ(session.messages().size(), 1u);
    EXPECT_EQ(session.messages()[0].title, u"Information");
    EXPECT_EQ(wizard->Etape.integer(), 1); // the second Enter did not click "Suivant >>"
    EXPECT_TRUE(session.onScreen(*wizard));
    EXPECT_FALSE(session.ended());
}

// Another key than the one that closed the box, in the same burst: no bounce, and still
// the box's.
TEST(Races, EscapeBehindTheEnterThatClosesTheInformationBoxOpensNoOther)
{
    Session session;
    auto wizard = session.start<FMorvaline>();
    session.press(*wizard, Key::Enter);
    session.type(wizard->TextSaisie, u"Ana");
    session.answerNextBoxWith({ Key::Enter, Key::Escape });
    session.press(*wizard, Key::Escape);
    session.processEvents();
    EXPECT_EQ(session.messages().size(), 1u); // the Escape did not reach the wizard's "Annuler"
    EXPECT_EQ(wizard->Etape.integer(), 1);
    EXPECT_FALSE(session.ended());
}

TEST(Races, TimersTickWhileTheWizardIsHidden)
{
    AtSummary program;
    program.session.press(*program.wizard, Key::Enter);
    auto penguins = 0;
    program.session.advance(1100);
    for (rt::Form* form : program.session.loadedForms())
        if (dynamic_cast<FImage*>(form) && program.session.onScreen(*form))
            ++penguins;
    EXPECT_EQ(penguins, 1);
}

// Decided: while the wizard's box is up, a close request for the wizard is ignored, as
// for any window that a modal box disables.
TEST(Races, ACloseRequestWhileTheBoxIsUpIsIgnored)
{
    Session session;
    auto wizard = session.start<FMorvaline>();
    session.whileNextBoxIsUp([&] { session.close(*wizard); });
    session.press(*wizard, Key::Escape);
    session.processEvents();
    ASSERT_EQ(session.messages().size(), 1u);
    EXPECT_FALSE(session.ended());
    EXPECT_TRUE(session.isLoaded(*wizard));
    EXPECT_TRUE(session.onScreen(*wizard));
    EXPECT_EQ(wizard->Etape.integer(), 0);
}

#include "wizard/fmorvaline.h"

#include "sprites/fimage.h"
#include "sprites/fimage2.h"
#include "stop/fin.h"

#include <cmath>

using rt::Chr;
using rt::String;

FMorvaline::FMorvaline()
    : rt::Form({
        .Caption = u"Morvaline",
        .BorderStyle = 3,
        .ControlBox = true,
        .MaxButton = false,
        .MinButton = false,
        .ShowInTaskbar = true,
        .StartUpPosition = 2,
        .ClientWidth = 4680,
        .ClientHeight = 3195,
        .Icon = "FMorvaline",
    })
    // clang-format off
    , Annuler(*this, { .Left = 3120, .Top = 2760, .Width = 1455, .Height = 375, .TabIndex = 4,
                         .Caption = u"Annuler", .Cancel = true })
    , TextSaisie(*this, { .Left = 1080, .Top = 2280, .Width = 3495, .Height = 285, .TabIndex = 2 })
    , Suiv(*this, { .Left = 1560, .Top = 2760, .Width = 1455, .Height = 375, .TabIndex = 1,
                      .Caption = u"Suivant >>", .Default = true })
    , Text(*this, { .Left = 120, .Top = 120, .Width = 4455, .Height = 2055, .TabIndex = 0,
                      .MultiLine = true, .ScrollBars = 2, .Locked = true,
                      .FontName = "MS Sans Serif", .FontSize = 12 })
    , Label(*this, { .Left = 120, .Top = 2280, .Width = 855, .Height = 255, .TabIndex = 3 })
// clang-format on
{
    // The handlers capture this, so they act on the window that owns the controls.
    Annuler.on_click = [this] { Annuler_Click(); };
    Suiv.on_click = [this] { Suiv_Click(); };
    TextSaisie.on_change = [this] { TextSaisie_Change(); };
}

void FMorvaline::Form_Load()
{
    // Etape must be 0 before Texte first draws, and the values below become the prefilled answers
    // of steps 1 to 3.
    Etape = int16_t(0);
    Nom = u"";
    NbImage = int16_t(10);
    NbImage2 = 5;
}

void FMorvaline::Form_Activate()
{
    Texte();
}

void FMorvaline::Suiv_Click()
{
    Etape = Etape + rt::Variant(1);
    Texte();
}

void FMorvaline::Annuler_Click()
{
    // At step 4 this button reads "Non" and returns to the name question, keeping the answers
    // given so far as prefilled values. At other steps it only shows a message and leaves the step
    // unchanged.
    if (Etape == rt::Variant(4)) {
        Etape = int16_t(1);
        // Step 1 does not set the button captions itself, so those changed by step 4 are restored
        // here.
        Annuler.Caption = u"Annuler";
        Suiv.Caption = u"Suivant >>";
        Texte();
    } else {
        rt::MsgBox(u"Desole, l'annulation n'a pas encore été implémenté.", rt::vbExclamation, u"Information");
    }
}

void FMorvaline::TextSaisie_Change()
{
    // Only an empty box blocks the next step; whether the text is a number is not checked here.
    Suiv.Enabled = TextSaisie.Text.get() != u"";
}

namespace {

// The loukoum count as the field can hold it: rounded to the nearest, ties to even; a
// value whose rounding does not fit 16 bits ends as the clamp would leave it.
int16_t loukoumCount(double typed)
{
    const double rounded = std::nearbyint(typed);
    // The test uses the rounded value: 32767.4 still goes through CInt, while 32767.5 rounds to
    // 32768 and returns 50 directly.
    if (rounded > 32767)
        return 50;
    if (rounded < -32768)
        return 0;
    return rt::CInt(typed);
}

}

void FMorvaline::Texte()
{
    rt::Array<std::shared_ptr<FImage>, 0, 50> Images;
    rt::Array<std::shared_ptr<FImage2>, 0, 50> Images2;
    const String CRLF = Chr(13) + Chr(10);

    Suiv.Enabled = true;
    Suiv.SetFocus();
    TextSaisie.Visible = true;

    // The input epilogue of steps 1 to 3.
    auto ask = [this](const String& value) {
        TextSaisie.Text = value;
        TextSaisie.SetFocus();
        TextSaisie_Change();
    };

    const rt::Variant step = Etape;
    if (step == rt::Variant(0)) {
        Text.Text = u"Bienvenu dans " + Chr(34) + u"Morvaline" + Chr(34) + u" le nouveau "
            + u"logiciel Vastrel Software, nous vous remercions d'avoir choisi ce "
            + u"programme qui, nous l'espérons, vous satisfera grandement." + CRLF + CRLF
            + u"Pour commencer l'installation, cliquez sur suivant.";
        TextSaisie.Visible = false;
    } else if (step == rt::Variant(1)) {
        Text.Text = u"Tout d'abord, entrez votre nom.";
        Label.Caption = u"Nom :";
        ask(Nom);
    } else if (step == rt::Variant(2)) {
        Nom = TextSaisie.Text;
        Text.Text = u"Le pingouin est un oiseau palmipède " + String(u"à ailes très courtes des régions arctiques.")
            + CRLF + CRLF + u" Combien en voulez-vous ?";
        Label.Caption = u"Quantité :";
        ask(rt::CStr(NbImage));
    } else if (step == rt::Variant(3)) {
        NbImage = rt::Val(TextSaisie.Text.get());
        Text.Text = u"Le loukoum est une confiserie orientale "
            + String(u"faite de pâte sucrée parfumée aux amandes, à la pistache etc.") + CRLF + CRLF
            + u" Combien en voulez-vous ?";
        Label.Caption = u"Quantité :";
        ask(rt::CStr(NbImage2));
    } else if (step == rt::Variant(4)) {
        NbImage2 = loukoumCount(rt::Val(TextSaisie.Text.get()));
        if (NbImage < rt::Variant(0))
            NbImage = int16_t(0);
        if (NbImage > rt::Variant(50))
            NbImage = int16_t(50);
        if (NbImage2 < 0)
            NbImage2 = 0;
        if (NbImage2 > 50)
            NbImage2 = 50;
        Text.Text = u"Vérification des informations :" + CRLF + u"   Nom : " + Nom + CRLF + u"   Nombre de pingouins : "
            + rt::CStr(NbImage) + CRLF + u"   Nombre de loukoums : " + rt::CStr(NbImage2) + CRLF + CRLF
            + u"Ces informations sont-elles correctes ?";
        TextSaisie.Visible = false;
        Label.Caption = u"";
        Suiv.Caption = u"Oui";
        Annuler.Caption = u"Non";
    } else if (step == rt::Variant(5)) {
        rt::Shared<Fin>()->Show();
        Hide();
        Refresh();
        const rt::Variant lastPenguin = NbImage;
        for (rt::Variant i = 1; i <= lastPenguin; i = i + rt::Variant(1)) {
            Images(i) = rt::New<FImage>();
            Images(i)->Timer.Interval = rt::CLng(rt::Variant(100) * i + rt::Variant(1000));
        }
        const rt::Variant lastLoukoum = NbImage2;
        for (rt::Variant i = 1; i <= lastLoukoum; i = i + rt::Variant(1)) {
            Images2(i) = rt::New<FImage2>();
            Images2(i)->Timer.Interval = rt::CLng(rt::Variant(10) * i + rt::Variant(10));
        }
    }
}

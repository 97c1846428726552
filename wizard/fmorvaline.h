#pragma once

#include "runtime/forms.h"

// The start-up window: an installation wizard that asks a name and two counts, then
// launches the sprite windows.
class FMorvaline final : public rt::Form {
public:
    FMorvaline();

    rt::CommandButton Annuler;
    rt::TextBox TextSaisie;
    rt::CommandButton Suiv;
    rt::TextBox Text;
    rt::Label Label;

    // The wizard's state, in the order the window stores it.
    rt::Variant Etape { int16_t(0) };
    rt::Variant NbImage { int16_t(0) };
    int16_t NbImage2 = 0;
    rt::String Nom;

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Suiv_Click();
    void Annuler_Click();
    void TextSaisie_Change();
    void Texte();
};

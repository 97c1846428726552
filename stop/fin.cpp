/*
 * Puts the window at the origin on load and ends the program from the label, which is larger than
 * the client area and so covers it.
 */
#include "stop/fin.h"

Fin::Fin()
    : rt::Form({
        .Caption = u"Stop !",
        .BorderStyle = 0,
        .StartUpPosition = 3,
        .ClientWidth = 825,
        .ClientHeight = 255,
    })
    , Label1(*this, { .Left = 0, .Top = 0, .Width = 1095, .Height = 375, .TabIndex = 0, .Caption = u"Arrêter ça !" })
{
    Label1.on_dblclick = [this] { Label1_DblClick(); };
}

void Fin::Form_Load()
{
    Left = 0.0f;
    Top = 0.0f;
}

void Fin::Label1_DblClick()
{
    rt::End();
}

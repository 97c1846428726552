#pragma once

#include "runtime/forms.h"

// The stop window: a tiny borderless window at the top-left corner whose label ends the
// program on a double-click.
class Fin final : public rt::Form {
public:
    Fin();

    rt::Label Label1;

private:
    void Form_Load() override;
    void Label1_DblClick();
};

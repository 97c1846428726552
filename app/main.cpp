/*
 * Starts FMorvaline through rt::Run and exits with what that returns.
 */
#include "runtime/forms.h"
#include "wizard/fmorvaline.h"

int main(int argc, char** argv)
{
    return rt::Run<FMorvaline>(argc, argv);
}

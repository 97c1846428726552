// The run-time errors' French descriptions, and Raise.

#include "runtime/error.h"

namespace rt {

namespace {

// Turns an error code into an exception carrying both the code and its French text. A code outside
// the four cases falls through to the general text, so an Error has a description whatever its
// code.
const char* describe(ErrorCode code)
{
    switch (code) {
    case ErrorCode::InvalidCall:
        return "Appel de procédure ou argument incorrect";
    case ErrorCode::Overflow:
        return "Dépassement de capacité";
    case ErrorCode::OutOfMemory:
        return "Mémoire insuffisante";
    case ErrorCode::Subscript:
        return "L'indice n'appartient pas à la sélection";
    }
    return "Erreur inconnue";
}

}

Error::Error(ErrorCode code)
    : m_code(code)
    , m_text(describe(code))
{
}

void Raise(ErrorCode code)
{
    throw Error(code);
}

}

#pragma once

#include <QStringList>

namespace folionix {

// Maps the Windows font names the settings use to installed faces (Liberation, DejaVu), so that
// monospace stays monospace and metrics stay close to what the names promise. Call once at start-up,
// after the QGuiApplication exists; further calls do nothing.
void registerFontSubstitutions();
// Whether registerFontSubstitutions has run: fonts resolve to other faces before.
bool fontSubstitutionsRegistered();

// The Windows font names of the settings that stand for an installed face here (through the
// substitutions above), for font lists that must show a stored name as it is stored.
QStringList substitutedFontNames();

} // namespace folionix

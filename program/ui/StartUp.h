#pragma once

#include <QIcon>
#include <QString>
#include <functional>

class QWidget;

namespace folionix {

class MainWindow;

// How long the splash window stays up once the main window has loaded.
inline constexpr int SplashMilliseconds = 3000;

// The program's start: the splash window, the settings, the tag profiles and keyword tables, then the
// main window; the splash closes splashMilliseconds after the main window has loaded. Returns the
// main window, or nothing when start-up failed before there was one (the error has been shown).
MainWindow* SubMain(int splashMilliseconds = SplashMilliseconds);

// The main window of the running program, if there is one.
MainWindow* mainWindow();

// The first panel of the main window's status bar.
void ShowStatus(const QString& text);

// The main window's icon, which every other window takes as its own.
QIcon GetMainWindowIcon();

// True when no settings have been stored yet: the first start of the program for this user.
bool isFirstStart();

} // namespace folionix

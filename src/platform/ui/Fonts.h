#pragma once
// Fonts named by the system's windows. "WarpSans" and "WarpSans Bold" do not exist on this
// desktop: they become the desktop's sans-serif face at the same point size (bold for the
// second). Any other name is asked for as it is.
#include <QFont>
#include <QString>

QFont windowFont(const QString& name, int pointSize);

// Menu and button texts mark their mnemonic with '~' ("~Ok"); Qt marks it with '&'. A literal
// '&' is doubled so that it stays visible.
QString mnemonicText(const QString& text);

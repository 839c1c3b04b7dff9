// What the entries of libSidekit_dialogs.so share: the application object
// (made when the host has none) and the texts handed back to libSidekit.so.
#pragma once

#include <QString>

namespace sidekitui {

// True when the host's application object is a widget application of this
// thread, or one could be made; false when windows cannot be shown here.
bool EnsureApplication();

// The text as UTF-8 in a block made with malloc (the caller frees it).
char* Copy(const QString& text);

} // namespace sidekitui

#pragma once

#include <QString>

// The help folder (HelpFolderPath(), "<executable folder>/../Resources/zrk/en-US/" in the
// bundle and the build tree) as the text of a fully percent-encoded file URL; help page
// names in URL form are appended to it as they are.
QString HelpFolderUrl();

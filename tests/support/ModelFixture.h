#pragma once

struct EditorXmlData;

// Fills every field of the model with a value other than its default, texts with
// characters that XML and property lists must escape among them; the tests that write
// a model and read it back use it, so that a field that is lost shows.
// tst_settingsmodel checks it against the table of preference keys, so a key added
// there cannot be forgotten here.
void FillNonDefault(EditorXmlData& data);

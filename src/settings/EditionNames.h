#pragma once

#include <QString>

// The product name of the edition as the tool shows it: "Orvex PDF Editor" or
// "Orvex PDF Reader".
QString EditionName(bool bIsEditor);

#pragma once

#include "app/CTabWidget.h"

// A page whose controls are not built yet: it shows its title in the splitter.
class tab_placeholder : public CTabWidget
{
    Q_OBJECT

public:
    explicit tab_placeholder(const QString& qsTitle, QWidget* parent = nullptr);
};

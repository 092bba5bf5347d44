#pragma once

#include <QScopedPointer>
#include <QWidget>

struct EditorXmlData;

namespace Ui {
class tab_prefer_security;
}

// Form of the security sub-page: "rb_disableopenfile_all" (a check box),
// "cb_fileattachmentsMode" and "tt_defaultLaunchAttachmentPerms".
class tab_prefer_security : public QWidget
{
    Q_OBJECT

public:
    explicit tab_prefer_security(QWidget* parent = nullptr);
    ~tab_prefer_security() override;

    // Sets all three controls from the model; mode -1 leaves no item selected.
    void LoadSettings(const EditorXmlData& data);

private:
    QScopedPointer<Ui::tab_prefer_security> m_ui;
};

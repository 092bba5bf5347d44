#pragma once

#include <QScopedPointer>
#include <QVariant>
#include <QWidget>

class QButtonGroup;
class QStandardItemModel;
struct EditorXmlData;

namespace Ui {
class tab_prefer_login_domain;
}

// Form of the login domain sub-page: the allow-list / deny-list choice and
// the table of domain entries ("@" followed by a mail domain).
class tab_prefer_login_domain : public QWidget
{
    Q_OBJECT

public:
    explicit tab_prefer_login_domain(QWidget* parent = nullptr);
    ~tab_prefer_login_domain() override;

    // The entries joined by ";" in table order; an empty text for an empty
    // table, an invalid QVariant when no row holds a text.
    QVariant DomainListValue() const;

    // Shows the model's state: its mode, and its valid entries (IsLoginDomain) in place
    // of the table's rows.
    void LoadSettings(const EditorXmlData& data);

public slots:
    void on_btn_add_domain_clicked();
    void on_btn_remove_domains_clicked();

private:
    // Appends qsDomain unless a row holds exactly that text.
    void AppendDomain(const QString& qsDomain);

    QScopedPointer<Ui::tab_prefer_login_domain> m_ui;
    QStandardItemModel* m_pModel;
    QButtonGroup* m_pModeGroup;
};

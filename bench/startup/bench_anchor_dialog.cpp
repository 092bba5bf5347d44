// The anchor of the start-up benchmark: the smallest Qt Widgets dialog, linked with Qt
// Widgets alone, shown the way the tool shows its first dialog.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Anchor"));
    auto* pLayout = new QVBoxLayout(&dialog);
    pLayout->addWidget(new QLabel(QStringLiteral("Please select an option to begin.")));
    auto* pOk = new QPushButton(QStringLiteral("OK"));
    QObject::connect(pOk, &QPushButton::clicked, &dialog, &QDialog::accept);
    pLayout->addWidget(pOk);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}

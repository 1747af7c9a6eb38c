#pragma once
// The real-time MIDI error dialog: a heading and a few lines that explain one of the service's
// error codes, and an "Ok" button that closes it (result 0). Modal; created, shown and deleted by
// the start-up check for each failure.
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class IError;

// The dialog's text for an error code.
struct IErrorText {
    std::string heading;
    std::vector<std::string> lines;
};
IErrorText errorText(int code);

// Links the Ok button's click to the dialog.
class IErrorConnection : public QObject
{
    Q_OBJECT
  public:
    explicit IErrorConnection(IError& target);
    void observe(QPushButton* button);
    void stopObserving();

  private:
    void dispatch();

    IError& m_Target;
    QMetaObject::Connection m_Link;
};

class IError : public QDialog
{
    Q_OBJECT
  public:
    // parent null: the desktop; owner null: none.
    IError(int errorCode, unsigned long id, QWidget* parent, QWidget* owner,
           const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
           const QString& title = defaultTitle());
    ~IError() override;

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    virtual IError& initializePart();
    bool makeConnections();

    unsigned long id() const { return m_Id; }
    int errorCode() const { return m_Code; }
    QLineEdit* heading() const { return m_Heading; }
    QPlainTextEdit* lines() const { return m_Lines; }
    QPushButton* okButton() const { return m_OkButton; }

  signals:
    // The part is wired and ready to be shown.
    void ready();

  private:
    friend class IErrorConnection;
    void dismiss() { done(0); }

    unsigned long m_Id;
    int m_Code;
    QLineEdit* m_Heading;
    QPlainTextEdit* m_Lines;
    QPushButton* m_OkButton;
    IErrorConnection* m_Connection;
};

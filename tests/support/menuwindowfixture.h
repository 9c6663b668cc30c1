#pragma once
// The launcher menu window of a test (and the transfer window when the test needs it), over
// a settings file of the test's own and the services' test doubles.

#include "menu/menufrm.h"
#include "menu/xferfrm.h"
#include "platform/testing/testservices.h"
#include "testsettings.h"

#include <QByteArray>

#include <memory>

class MenuWindowFixture {
protected:
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<TMenufrm> m_form;
    std::unique_ptr<TXferfrm> m_xfer;

    // Each test's doubles, made before its windows.
    void startServices() { m_services = std::make_unique<TestServices>(); }
    // A new menu window over a settings file holding ini; the windows before go first.
    TMenufrm &create(const QByteArray &ini, bool withTransfer = false)
    {
        m_xfer.reset();
        m_form.reset();
        m_settings = std::make_unique<TestSettings>(ini);
        m_form = std::make_unique<TMenufrm>();
        if (withTransfer)
            m_xfer = std::make_unique<TXferfrm>();
        return *m_form;
    }
    // The windows, then the settings file, then the doubles.
    void destroyAll()
    {
        m_xfer.reset();
        m_form.reset();
        m_settings.reset();
        m_services.reset();
    }
};

#pragma once

#include <QQmlNetworkAccessManagerFactory>

// The network of contest module code: none. Every request a module's code
// makes (an XMLHttpRequest to a host or to a local file, a remote image or
// component) fails at once with "Contest modules have no network access",
// before any connection is opened or any file is read. Modules read files
// through the manager object's readAllFromFile only, and run no code
// fetched from elsewhere.
class CRefusingNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *pParent) override;

    // One for every module engine; stateless, so engines of any lifetime
    // share it.
    static CRefusingNetworkFactory *instance();
};

#pragma once

#include <QObject>

// Base of the process-wide objects that the global settings own and hand to
// QML plug-ins. A setter of a derived object marks the object changed when
// a value really changes; the owner clears the mark when it has told its
// listeners.
class CGlobalObject : public QObject
{
    Q_OBJECT
public:
    explicit CGlobalObject(QObject *parent = nullptr);
    ~CGlobalObject() override;

    bool isChanged() const { return m_bChanged; }
    void clearChanged() { m_bChanged = false; }

protected:
    // ORs a change into the mark, so a run of setters that ends on the old
    // value still counts as a change when any step changed it.
    void markChanged(bool bChanged) { m_bChanged = m_bChanged || bChanged; }

private:
    bool m_bChanged = false;
};

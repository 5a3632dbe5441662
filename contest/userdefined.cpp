/*
 * Copies, resets, compares and converts the contest record by walking two tables of member
 * pointers, one for flags and one for texts. No method here names the values singly, so a new
 * member needs a row in the matching table; without it the member is silently left out of copies,
 * resets, comparison and JSON. Assignment, reset and varData writes all end in copyFrom.
 */
#include "contest/userdefined.h"

#include <QJsonValue>

namespace {

// The flags and texts with their JSON keys, in the order the file writes them.
struct SFlagKey
{
    const char *pszKey;
    // A pointer to member names a field without an object; this->*f.pMember then reaches that
    // field in a given record.
    bool CUserDefined::*pMember;
};
struct STextKey
{
    const char *pszKey;
    QString CUserDefined::*pMember;
};

const SFlagKey kUserFlags[] = {
    {"autoInc", &CUserDefined::autoInc},         {"grabNumber", &CUserDefined::grabNumber},
    {"grabTime", &CUserDefined::grabTime},       {"grabDomain", &CUserDefined::grabDomain},
    {"grabSerial", &CUserDefined::grabSerial},   {"grabITU", &CUserDefined::grabITU},
    {"grabCQ", &CUserDefined::grabCQ},           {"suggestCQ", &CUserDefined::suggestCQ},
    {"suggestITU", &CUserDefined::suggestITU},   {"suggestDomain", &CUserDefined::suggestDomain},
    {"suggestDXCC", &CUserDefined::suggestDXCC}, {"suggestNumber", &CUserDefined::suggestNumber},
    {"dupeBand", &CUserDefined::dupeBand},       {"dupeMode", &CUserDefined::dupeMode},
    {"multBand", &CUserDefined::multBand},       {"multMode", &CUserDefined::multMode},
    {"multCountry", &CUserDefined::multCountry}, {"multPrefix", &CUserDefined::multPrefix},
};

const STextKey kUserTexts[] = {
    {"suggestHintsIn", &CUserDefined::suggestHintsIn},
    {"bands", &CUserDefined::bands},
    {"modes", &CUserDefined::modes},
    {"nrSent", &CUserDefined::nrSent},
};

} // namespace

CUserDefined::CUserDefined() : QObject(nullptr) {}

// QObject cannot be copied, so the copy starts as a fresh object without parent and takes over
// only the values in the tables.
CUserDefined::CUserDefined(const CUserDefined &other) : QObject(nullptr)
{
    copyFrom(other);
}

CUserDefined &CUserDefined::operator=(const CUserDefined &other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

CUserDefined::~CUserDefined() = default;

void CUserDefined::copyFrom(const CUserDefined &other)
{
    for (const SFlagKey &f : kUserFlags)
        this->*f.pMember = other.*f.pMember;
    for (const STextKey &t : kUserTexts)
        this->*t.pMember = other.*t.pMember;
}

void CUserDefined::reset()
{
    // The temporary carries the defaults from the member initialisers in the class, so a changed
    // default there takes effect here too.
    copyFrom(CUserDefined());
}

void CUserDefined::fromJson(const QJsonObject &obj)
{
    reset();
    for (const SFlagKey &f : kUserFlags) {
        // A missing key gives an undefined value, which is no bool and so reads false. The number
        // 1 and the text "true" read false as well.
        const QJsonValue v = obj.value(QLatin1String(f.pszKey));
        this->*f.pMember = v.isBool() && v.toBool();
    }
    for (const STextKey &t : kUserTexts)
        this->*t.pMember = obj.value(QLatin1String(t.pszKey)).toString();
}

QVariant CUserDefined::varData() const
{
    return QVariant::fromValue(CUserDefined(*this));
}

// Tries the forms a record can arrive in, from the exact value type through pointers to a
// conversion, and stops at the first that fits.
void CUserDefined::setVarData(const QVariant &v)
{
    const int iType = qMetaTypeId<CUserDefined>();
    if (v.userType() == iType) {
        copyFrom(*static_cast<const CUserDefined *>(v.constData()));
        return;
    }
    if (v.userType() == qMetaTypeId<CUserDefined *>()) {
        // A null pointer is not followed; it falls through to the later attempts and, if none
        // fits, to the reset.
        if (const CUserDefined *pOther = v.value<CUserDefined *>()) {
            copyFrom(*pOther);
            return;
        }
    }
    if (auto *pObject = v.value<QObject *>()) {
        // The cast gives null for an object of another class, so a foreign QObject is never read
        // as a record.
        if (const auto *pOther = qobject_cast<const CUserDefined *>(pObject)) {
            copyFrom(*pOther);
            return;
        }
    }
    // convert changes the variant in place, and v is const, so the attempt is made on a copy.
    QVariant vCopy = v;
    if (vCopy.convert(iType)) {
        copyFrom(*static_cast<const CUserDefined *>(vCopy.constData()));
        return;
    }
    reset();
}

QJsonObject CUserDefined::toJson() const
{
    QJsonObject obj;
    for (const SFlagKey &f : kUserFlags)
        obj.insert(QLatin1String(f.pszKey), this->*f.pMember);
    for (const STextKey &t : kUserTexts)
        obj.insert(QLatin1String(t.pszKey), this->*t.pMember);
    return obj;
}

bool CUserDefined::operator==(const CUserDefined &other) const
{
    // Only the table values count: two records with different QObject parents can be equal.
    for (const SFlagKey &f : kUserFlags)
        if (this->*f.pMember != other.*f.pMember)
            return false;
    for (const STextKey &t : kUserTexts)
        if (this->*t.pMember != other.*t.pMember)
            return false;
    return true;
}

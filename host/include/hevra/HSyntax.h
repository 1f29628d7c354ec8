// The syntax of a plug-in command: its flags with their argument types, and
// whether it has query and edit forms. A command registers a function that
// builds its syntax (HFnPlugin::registerCommand); when the command's
// hasSyntax() is true the host checks every execution against it before
// doIt (an unknown flag or a flag without its arguments is an error then),
// and the command reads it back with HPxCommand::syntax to build an
// HArgParser.
#pragma once

#include <hevra/HStatus.h>
#include <hevra/HString.h>

#include <string>
#include <vector>

class HEVRA_API HSyntax {
public:
    enum ArgType {
        argInvalid = 0,
        argNone,  // no argument (fills the unused places of addFlag)
        argBoolean,
        argLong,  // an int
        argDouble,
        argString,
        argUnsigned,
        argDistance,       // a double
        argAngle,          // a double
        argTime,           // a double
        argSelectionItem,  // a string naming an object
        argLastArgType
    };

    HSyntax() = default;

    // Adds a flag by its short and long name, each with or without the
    // leading '-' ("-nm", "-numMax"), followed by the types of its arguments
    // in order; argNone marks an unused place. Fails on an empty name, a
    // name already used, or an argNone followed by a real type.
    HStatus addFlag(const char* shortName, const char* longName, ArgType argType1 = argNone, ArgType argType2 = argNone,
                    ArgType argType3 = argNone, ArgType argType4 = argNone, ArgType argType5 = argNone,
                    ArgType argType6 = argNone);
    // Query (-q, -query) and edit (-e, -edit) forms; both off by default.
    HStatus enableQuery(bool supportsQuery = true);
    HStatus enableEdit(bool supportsEdit = true);
    bool canQuery() const { return m_query; }
    bool canEdit() const { return m_edit; }

    // Host side: not for plug-ins.
    struct Flag {
        std::string shortName, longName;  // without the dash
        std::vector<ArgType> args;
    };
    const std::vector<Flag>& flags() const { return m_flags; }
    // The flag a name stands for (short or long, with or without the dash), or -1.
    int findFlag(const std::string& name) const;

private:
    std::vector<Flag> m_flags;
    bool m_query = false, m_edit = false;
};

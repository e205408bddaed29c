/*
 * Rebuilds the table of delegate signatures that hot-fix code may use and keeps a readable log of
 * the work. Run empties the old state, then goes through a fixed sequence in which small helpers
 * turn type names into signature strings, pass them to DelegateManager and append a line to one
 * shared step list. The two component redirections are installed in the given domain along the
 * way. Adaptors, value types, the JSON mapper and the call bindings only leave a line in the list,
 * since no other call is made for them here. Steps hands out that same list, so it describes the
 * latest Run.
 */
#include "hotfix/InitializeInterpreter.h"

#include "engine/mono/Domain.h"
#include "hotfix/ComponentRedirections.h"
#include "hotfix/Converters.h"
#include "hotfix/DelegateManager.h"

namespace {

// A function-local static is built on first use, so the list is ready whichever caller comes
// first.
std::vector<std::string>& StepList() {
    static std::vector<std::string> steps;
    return steps;
}

void Step(std::string text) {
    StepList().push_back(std::move(text));
}

// The arguments come as one comma-separated string without spaces.
// Method("System.Int32,Kestrel.Vector3") registers "void(System.Int32,Kestrel.Vector3)" and logs
// "method (System.Int32,Kestrel.Vector3)". The line is added after the registration, so a
// registration that throws leaves none.
void Method(const std::string& args) {
    DelegateManager::RegisterMethodDelegate("void(" + args + ")");
    Step("method (" + args + ")");
}

// The result goes in front of the parentheses in the signature but after the arrow in the log.
// Function("", kMsg) registers "Kestrel.IMessage()" and logs "function () => Kestrel.IMessage".
void Function(const std::string& args, const std::string& result) {
    DelegateManager::RegisterFunctionDelegate(result + "(" + args + ")");
    Step("function (" + args + ") => " + result);
}

void Converter(int n) {
    // The converter's generic callback must be a registered signature too.
    DelegateManager::RegisterMethodDelegate(Converters::WrappedSignature(n));
    Step("converter " + std::to_string(n));
}

// Type names as the runtime spells them in signatures (generic instances without their
// arity: "System.Collections.Generic.List<System.Object>").
const std::string kGo = "Kestrel.GameObject", kV2 = "Kestrel.Vector2", kV3 = "Kestrel.Vector3",
                  kObj = "System.Object", kMsg = "Kestrel.IMessage", kInt = "System.Int32",
                  kBool = "System.Boolean", kText = "System.String", kFloat = "System.Single",
                  kChar = "System.Char";
// Pair(kInt, kObj) gives "System.Collections.Generic.KeyValuePair<System.Int32,System.Object>".
// There is no space after the comma, the same spelling the argument lists use.
std::string Pair(const std::string& k, const std::string& v) {
    return "System.Collections.Generic.KeyValuePair<" + k + "," + v + ">";
}
std::string List(const std::string& t) {
    return "System.Collections.Generic.List<" + t + ">";
}

} // namespace

// This is a reference to the live list, not a snapshot: the next Run clears and refills it, so a
// caller that wants to compare two runs must copy it first.
const std::vector<std::string>& InitializeInterpreter::Steps() {
    return StepList();
}

void InitializeInterpreter::Run(engine::mono::Domain& domain) {
    // Both stores are static and outlive a domain. Clearing them together keeps the log and the
    // registered signatures in step when Run is called again for a new domain.
    StepList().clear();
    DelegateManager::Clear();
    // 1. The JSON mapper reads hot-fix types through reflection; nothing to redirect.
    Step("json mapper");
    // 2. Adaptors.
    Step("adaptor BehaviourAdaptor");
    Step("adaptor MessageAdaptor");
    Step("adaptor AsyncStateMachineAdaptor");
    // 3.
    Function("", kMsg);
    // 4. Value types cross as blittable structs: their layout is shared, no binder code.
    Step("value type " + kV3);
    Step("value type Kestrel.Quaternion");
    Step("value type " + kV2);
    // 5.
    Step("adaptor EnumeratorAdaptor");
    // 6.
    Method("Kestrel.Behaviour");
    Method(kInt + "," + kV3);
    // 7.
    Converter(0);
    Converter(1);
    // 8.
    Function(kObj + "," + kObj, kInt);
    // Converters 0 and 1 are already in, so this adds 2 to 8. The later steps go on from 9 to 19,
    // which gives each number from 0 to 19 exactly one registration per Run.
    for (int n = 2; n <= 8; ++n)
        Converter(n);
    // 9.
    Function(Pair(kInt, kObj), kBool);
    Function(Pair(kInt, kObj), kObj);
    Function(kObj, kBool);
    // 10.
    ComponentRedirections::SetupAddComponentRedirection(domain);
    Step("redirect AddComponent");
    ComponentRedirections::SetupGetComponentRedirection(domain);
    Step("redirect GetComponent");
    // 11.
    Function(kObj, kInt);
    Function(kMsg, kInt);
    Function(kMsg + "," + kMsg, kInt);
    Converter(9);
    // 12.
    Function(kChar, kBool);
    Function(kText, kText);
    Function(Pair(kObj, kObj), kBool);
    Function(Pair(kText, kMsg), kBool);
    Converter(10);
    // 13.
    Function(kObj, kText);
    Converter(11);
    // 14.
    Function(Pair(kText, kObj), kBool);
    Function(kText, kBool);
    Function(kInt, kBool);
    Function("", kObj);
    Converter(12);
    Converter(13);
    Converter(14);
    // 15.
    Function("", kBool);
    Function(kMsg, kBool);
    Converter(15);
    // 16.
    Function(kInt + "," + kInt, kInt);
    Converter(16);
    // 17.
    Function("", kFloat);
    Converter(17);
    Converter(18);
    Converter(19);
    // 18. Types of subsystems that bind later keep their host-side names.
    for (const std::string& args : {kText,
                                    kInt,
                                    std::string("Kestrel.Collision2D"),
                                    std::string("Kestrel.Collider2D"),
                                    kBool,
                                    kFloat,
                                    std::string("Kestrel.TrackEntry"),
                                    kMsg,
                                    std::string("Kestrel.VideoPlayer"),
                                    kV2,
                                    kGo,
                                    kObj,
                                    kObj,
                                    std::string("Kestrel.PointerEventData"),
                                    List(kObj),
                                    std::string("System.Action"),
                                    List(kV2),
                                    std::string("Kestrel.RepeatedField<" + kMsg + ">"),
                                    std::string("Kestrel.TrackEntry,Kestrel.Event"),
                                    kGo + "," + kV2,
                                    std::string("System.Byte[]," + kBool),
                                    kText + "," + kObj,
                                    kText + "," + kInt,
                                    kInt + "," + kInt,
                                    kObj + "," + kBool,
                                    kGo + "," + kObj,
                                    kGo + "," + kBool,
                                    kGo + "," + kInt,
                                    kV2 + "," + kObj,
                                    kInt + ",Kestrel.Transform",
                                    std::string("Kestrel.Transform,Kestrel.Transform"),
                                    kMsg + "," + kInt,
                                    std::string("System.Action,") + kText,
                                    kInt + "," + kText,
                                    kGo + "," + kInt + "," + kInt,
                                    kInt + "," + kInt + "," + kInt})
        Method(args);
    // 19.
    Function(List(kObj), kBool);
    // 20. Managed code calls host members directly through internal calls.
    Step("call bindings");
}

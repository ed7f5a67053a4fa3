#pragma once
// Operations a component offers to buttons, sliders and scene files by name, e.g. in the
// component's .cpp:
//     KORA_UI_ACTION(Kora_MenuHandlerGameplay, PauseGame);          // void PauseGame()
//     KORA_UI_ACTION(Kora_MenuHandlerGameplay, SelectLevel);        // void SelectLevel(int)
// or, for an overloaded member, UiActions::Register<T>("Name", &T::Member) with the member cast.
// Supported members: void(), void(bool), void(int), void(float), void(std::string) and
// void(const std::string&). An operation registered on a base class is found on derived types.

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Component.h"

namespace kora {

class UiActions {
public:
    enum class Param { None, Bool, Int, Float, Text };
    using Arg = std::variant<std::monostate, bool, int, float, std::string>;

    struct Action {
        std::string name;
        Param param;
        bool (*accepts)(Component&);
        std::function<void(Component&, const Arg&)> call;
    };

    template <class T>
    static bool Register(const char* name, void (T::*m)()) {
        return Add<T>(name, Param::None, [m](T& t, const Arg&) { (t.*m)(); });
    }
    template <class T>
    static bool Register(const char* name, void (T::*m)(bool)) {
        return Add<T>(name, Param::Bool, [m](T& t, const Arg& a) { (t.*m)(std::get<bool>(a)); });
    }
    template <class T>
    static bool Register(const char* name, void (T::*m)(int)) {
        return Add<T>(name, Param::Int, [m](T& t, const Arg& a) { (t.*m)(std::get<int>(a)); });
    }
    template <class T>
    static bool Register(const char* name, void (T::*m)(float)) {
        return Add<T>(name, Param::Float, [m](T& t, const Arg& a) { (t.*m)(std::get<float>(a)); });
    }
    template <class T>
    static bool Register(const char* name, void (T::*m)(std::string)) {
        return Add<T>(name, Param::Text, [m](T& t, const Arg& a) { (t.*m)(std::get<std::string>(a)); });
    }
    template <class T>
    static bool Register(const char* name, void (T::*m)(const std::string&)) {
        return Add<T>(name, Param::Text, [m](T& t, const Arg& a) { (t.*m)(std::get<std::string>(a)); });
    }

    // The operation `name` that `c` offers; nullptr when it has none.
    static const Action* Find(Component& c, std::string_view name);
    // Every operation `c` offers, for messages ("it has: PauseGame, ResumeGame").
    static std::vector<std::string> NamesFor(Component& c);

    // A scene file's text argument as the parameter `p` wants it: "true"/"false"/"1"/"0" for bool,
    // a whole number for int, a finite number for float, anything for text, nothing for None
    // (a given argument is then ignored). False, with *error saying why, when it does not fit.
    static bool Convert(Param p, std::string_view text, Arg& out, std::string* error);
    static const char* ParamName(Param p);

private:
    template <class T, class F>
    static bool Add(const char* name, Param p, F f) {
        Action a{name, p, [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; },
                 [f](Component& c, const Arg& arg) {
                     if (T* t = dynamic_cast<T*>(&c)) f(*t, arg);
                 }};
        AddAction(std::move(a));
        return true;
    }
    static void AddAction(Action a);
};

}  // namespace kora

#define KORA_UI_ACTION(Type, Method) \
    static const bool kora_ui_action_##Type##_##Method = ::kora::UiActions::Register<Type>(#Method, &Type::Method)

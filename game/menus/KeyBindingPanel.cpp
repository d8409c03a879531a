/*
 * Draws the rebinding table and turns its buttons and the host's key presses into edits of a
 * private KeyBindings copy. A Change button sets waiting. TakeKey ends the wait with the next key,
 * either binding it or keeping the refusal text from Bind. Accepted edits and Defaults go through
 * Commit, which passes the bindings to apply when one is set and writes the confirmation line.
 */
#include "game/menus/KeyBindingPanel.h"

#include "platform/window/Messages.h"

#include <utility>

namespace {

const ImVec4 kErrorColour(0.85f, 0.10f, 0.10f, 1.0f);
const ImVec4 kDoneColour(0.10f, 0.55f, 0.15f, 1.0f);
const ImVec4 kWaitingColour(0.85f, 0.45f, 0.00f, 1.0f);

} // namespace

KeyBindingPanel::KeyBindingPanel(const KeyBindings& current, Apply applyTo)
    : bindings(current), apply(std::move(applyTo)) {}

void KeyBindingPanel::Draw() {
    ImGui::TextUnformatted("Keys");
    ImGui::Separator();
    // The key column is as wide as the longest text it shows, the waiting prompt, so the prompt
    // fits on one line.
    const float keyColumn = ImGui::CalcTextSize("press a key (Esc: cancel)").x;
    if (ImGui::BeginTable("keys", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH)) {
        ImGui::TableSetupColumn("action", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("key", ImGuiTableColumnFlags_WidthFixed, keyColumn);
        ImGui::TableSetupColumn("change", ImGuiTableColumnFlags_WidthFixed,
                                ImGui::CalcTextSize("Cancel").x * 1.6f);
        for (ControlAction action : KeyBindings::Actions()) {
            // Every row's button reads Change or Cancel; using the action's value as the ID keeps
            // each row's button apart.
            ImGui::PushID(static_cast<int>(action));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(KeyBindings::Describe(action));
            ImGui::TableNextColumn();
            const bool isWaiting = waiting == action;
            if (isWaiting)
                ImGui::TextColored(kWaitingColour, "press a key (Esc: cancel)");
            else
                ImGui::TextUnformatted(KeyBindings::KeyLabel(bindings.Key(action)).c_str());
            ImGui::TableNextColumn();
            if (ImGui::Button(isWaiting ? "Cancel" : "Change", ImVec2(-1.0f, 0.0f))) {
                if (isWaiting)
                    waiting.reset();
                else
                    BeginChange(action);
            }
            const ImVec2 min = ImGui::GetItemRectMin();
            const ImVec2 max = ImGui::GetItemRectMax();
            // Recorded every frame right after the button, indexed by the action's value, for
            // ChangeButtonRect.
            changeRects[static_cast<std::size_t>(action)] = ImVec4(min.x, min.y, max.x, max.y);
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    if (ImGui::Button("Defaults"))
        RestoreDefaults();
    if (!message.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, messageIsError ? kErrorColour : kDoneColour);
        ImGui::TextWrapped("%s", message.c_str());
        ImGui::PopStyleColor();
    }
}

void KeyBindingPanel::BeginChange(ControlAction action) {
    waiting = action;
    message.clear();
    messageIsError = false;
}

bool KeyBindingPanel::TakeKey(int virtualKey) {
    if (!waiting)
        return false;
    const ControlAction action = *waiting;
    // The wait ends before anything else, so each Change takes exactly one key. Esc then only
    // cancels, yet still counts as taken.
    waiting.reset();
    if (virtualKey == VK_ESCAPE)
        return true;
    std::string refused;
    if (!bindings.Bind(action, virtualKey, &refused)) {
        message = refused;
        messageIsError = true;
        return true;
    }
    Commit(std::string("\"") + KeyBindings::Describe(action) + "\" is on " +
           KeyBindings::KeyLabel(virtualKey));
    return true;
}

void KeyBindingPanel::RestoreDefaults() {
    waiting.reset();
    // The pending wait is dropped first, then a default-constructed KeyBindings replaces every
    // binding.
    bindings = KeyBindings();
    Commit("every key is back on its default");
}

void KeyBindingPanel::Commit(const std::string& what) {
    if (apply)
        apply(bindings);
    message = what;
    messageIsError = false;
}

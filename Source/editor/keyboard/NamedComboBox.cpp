// SPDX-License-Identifier: GPL-3.0-or-later
#include "NamedComboBox.h"

namespace orvane
{
namespace
{
// Gives a combo box an accessibility handler that reports the chosen item's text as a read-only
// value. NamedComboBox creates the handler, which owns a ChosenItem; both refer to the box and
// read it at each query, so they hold no copy that could go stale. The press and show-menu actions
// both open the list, where the choice is made.
class ChosenItem : public juce::AccessibilityTextValueInterface
{
public:
    explicit ChosenItem (juce::ComboBox& b) : box (b) {}

    bool isReadOnly() const override { return true; } // choosing goes through the list, as with the mouse
    juce::String getCurrentValueAsString() const override { return box.getText(); }
    void setValueAsString (const juce::String&) override {}

private:
    juce::ComboBox& box;
};

class NamedComboBoxHandler : public juce::AccessibilityHandler
{
public:
    // The base class is built before the box member is bound, so the actions and the value
    // interface take the parameter instead.
    explicit NamedComboBoxHandler (juce::ComboBox& b)
        : juce::AccessibilityHandler (b, juce::AccessibilityRole::comboBox,
                                      juce::AccessibilityActions()
                                          .addAction (juce::AccessibilityActionType::press, [&b] { b.showPopup(); })
                                          .addAction (juce::AccessibilityActionType::showMenu, [&b] { b.showPopup(); }),
                                      Interfaces { std::make_unique<ChosenItem> (b) }),
          box (b)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        // The open or closed state is worked out at each query from whether the list is showing
        // now.
        const auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
        return box.isPopupActive() ? state.withExpanded() : state.withCollapsed();
    }

    // The tooltip is one of the places where describeControl stores the help.
    juce::String getHelp() const override { return box.getTooltip(); }

private:
    juce::ComboBox& box;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> NamedComboBox::createAccessibilityHandler()
{
    return std::make_unique<NamedComboBoxHandler> (*this);
}
} // namespace orvane

-- The loading screen: shown by init_loading, it follows the loading thread's
-- progress on every update until scripts\main.lua replaces it.
local bar_width = 0
local bar_height = 0

function init_loading(app, agent, lua)
  local screen = show_state("loading_screen")
  local bar = screen:GetWidget("bar")
  local rect = bar:GetRect()
  bar_width = rect.mWidth
  bar_height = rect.mHeight
  loading_update(screen, 0)
end

function loading_update(window, dt)
  local progress = application:GetLoadingThreadProgress()
  window:GetWidget("bar"):Resize(math.floor(bar_width * progress + 0.5), bar_height)
  ConvertToCLabelWidget(window:GetWidget("percent")):SetText(math.floor(progress * 100 + 0.5) .. "%")
end

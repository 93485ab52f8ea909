function init_loading(app, agent, lua)
  record("init_loading " .. describe(app, agent, lua))
end

record("loading.lua")

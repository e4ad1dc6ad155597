local data = {
    "Assets/http://127.0.0.1:1/fz",
}
return data

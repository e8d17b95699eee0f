Function greet(name)
  greet = "hello, " & name
End Function
Dim total
total = 1
Print "first"

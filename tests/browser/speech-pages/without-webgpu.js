// Takes WebGPU away, as the application's engine has none.
delete Object.getPrototypeOf(self.navigator).gpu;
